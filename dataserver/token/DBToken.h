// The session token: the deciphered text is the decimal day number of the server's date
// plus the 0-based index of the account set in the active list.
#pragma once

#include <string>
#include <string_view>

#include "TokenCipher.h"

namespace fis::dsp {

// The token key: the setting FISCANA_TOKEN_KEY, else the built-in default. The main program
// and the data server must use the same key.
std::string tokenKey();
extern const char* const kDefaultTokenKey;

// The current local date and time as an OLE day number.
double oleNow();
// Today (00:00) as an OLE day number.
double oleToday();

// MakeDBToken: enciphers the day number plus the index with noise runs of 0..5.
std::string makeDBToken(long long dayNumber, int index, std::string_view key = {},
                        const RandomFn& random = defaultRandom());

// Deciphers a token and reads it as a number; a text that is no number raises
// std::invalid_argument with the conversion message.
double tokenNumber(std::string_view token, std::string_view key);

// The account-set index a token names at the moment `now` (OLE day number): the whole days
// from now up to the token's number, so a token made today gives its own index, also at
// exactly 00:00.
int tokenIndexAt(double number, double now);

}  // namespace fis::dsp
