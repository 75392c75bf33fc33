// The server library Word.so: "Word.Application", the stand-in for Word automation over the
// document layer.
#include "ServerObjects.h"
#include "WordObjects.h"

FISCANA_SERVER_LIBRARY({"Word.Application", &fis::office::word::createWordApplication})
