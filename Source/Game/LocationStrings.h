#pragma once

// The texts of one location: "strings/" + its name + ".str.xml", which the task list and the
// hidden-object list look their texts up in.

#include "vorn/_quodle/res/StringTable.h"

#include <boost/intrusive_ptr.hpp>

// The file of the location's texts.
nstd::string LocationStringsPath(const nstd::string& location);
// A table that stays empty when the file is missing.
boost::intrusive_ptr<StringTable> ReadLocationStrings(const nstd::string& location);
