// What the string library's natives ask of the regular expression engine beyond its C interface: a
// search pays for its steps as it goes.
#pragma once

#include "squirrel/include/sqstdstring.h"

// Called with the steps a match or search took since the last call: every so many steps, and at its
// end. Returning false stops it, refused as stopped (sqstdRexStopped).
using SQRexPayer = bool (*)(void* context, SQWork steps);
void sqstdRexSetPayer(SQRex* exp, SQRexPayer payer, void* context);
// Whether the last match or search was stopped by its payer.
bool sqstdRexStopped(SQRex* exp);
