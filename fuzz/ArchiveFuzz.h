#pragma once
// The archive fuzz target's two steps, shared with its seed writer.
#include <cstddef>
#include <cstdint>
#include <string>

// The file a fuzz input stands for (see ArchiveFuzz.cpp).
std::string ArchiveFuzzInput(const std::uint8_t* data, std::size_t size);
// Loads the file into the test model and checks its structure.
void ArchiveFuzzLoad(const std::string& file);
