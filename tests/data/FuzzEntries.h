#pragma once

// The inputs of the fuzz targets. The libFuzzer programs call them for every generated input, and
// the test suite replays the checked-in corpus through the same functions.

#include <cstddef>
#include <cstdint>

namespace testing_support {

// Reads the bytes as a file with the framework's XML parser.
void FuzzXmlParser(const std::uint8_t* data, std::size_t size);
// Loads the bytes with the XML archive and walks every section, attribute and tag.
void FuzzXmlArchive(const std::uint8_t* data, std::size_t size);
// Mounts the bytes as a ".pak" archive and reads every member.
void FuzzPakMount(const std::uint8_t* data, std::size_t size);
// Runs the bytes as a descriptor file.
void FuzzDescParser(const std::uint8_t* data, std::size_t size);
// Reads the bytes as the resource manifest, loads every group and looks up every record.
void FuzzManifest(const std::uint8_t* data, std::size_t size);
// Reads the bytes as the properties file ("App.Properties"), key bindings included, and reads the
// properties the program asks for.
void FuzzAppProps(const std::uint8_t* data, std::size_t size);
// Reads the bytes as a string table and looks texts up.
void FuzzStringTable(const std::uint8_t* data, std::size_t size);

} // namespace testing_support
