// The server library Pellow.so: the chart object and the period-expression object.
#include "CoChart.h"
#include "CoExpTrans.h"
#include "ServerObjects.h"

FISCANA_SERVER_LIBRARY({"Pellow.CoChart", &fis::pellow::createCoChart},
                       {"Pellow.CoExpTrans", &fis::pellow::createCoExpTrans})
