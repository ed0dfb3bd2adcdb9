#pragma once

// What an edit field asks and tells its user. Every operation gets the field's widget id first;
// by default everything is accepted and Enter is ignored.

#include "vorn/core/String.h"

namespace Quodle {

class EditListener {
public:
    virtual ~EditListener() = default;

    virtual void TextEntered(int /*id*/, const nstd::string& /*text*/) { }
    // Keys other than letters, before they act.
    virtual bool AcceptKey(int /*id*/, int /*key*/) { return true; }
    // Each typed or pasted character, as its code (a letter beyond ASCII as the font reads it).
    virtual bool AcceptChar(int /*id*/, int /*c*/) { return true; }
    // The whole text after a key acted; refusing it undoes the key.
    virtual bool AcceptText(int /*id*/, const nstd::string& /*text*/) { return true; }
};

} // namespace Quodle
