#pragma once

// The texts of one location: "strings/" + its name + ".str.xml", which the task list and the
// hidden-object list look their texts up in.

#include "vorn/_quodle/res/StringTable.h"

#include <boost/intrusive_ptr.hpp>

// Reads a string-table file into the table; false when the file is missing. A file that is there but
// is no whole string table (it does not parse, or ends early) is reported naming it; the texts read
// before the fault stay.
bool ReadStringTableFile(const nstd::string& path, StringTable& table);

// The file of the location's texts.
nstd::string LocationStringsPath(const nstd::string& location);
// A table that stays empty when the file is missing.
boost::intrusive_ptr<StringTable> ReadLocationStrings(const nstd::string& location);
