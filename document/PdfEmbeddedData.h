#pragma once
// The document inside an exported PDF, and the way back out of one.
//
// An export hands the whole body archive to the PDF painter, which writes it
// as hexadecimal text between the extra-data tags in a Flate-compressed
// metadata stream. An assignment PDF downloaded from the course server also
// carries the assignment metadata as hex text between the codesign-data tags
// in a stream appended after that one.
//
// Reading scans the file's bytes for dictionaries naming "/FlateDecode" with
// a direct "/Length" and inflates the stream after each until one holds the
// element. Nothing in the file is trusted: every search stays inside the
// bytes, lengths are bounded, each stream inflates under a limit of its own
// (StreamInflateLimit) and must end cleanly, and files too large to hold are
// not read.
#include "primitives/PDFPainter.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace pdf_embedded
{
constexpr const char* extraDataOpening = "<lumotype:extra-data type=\"hex\">";
constexpr const char* extraDataClosing = "</lumotype:extra-data>";
constexpr const char* codesignOpening = "<sonavert:codesign-data type=\"hex\">";
constexpr const char* codesignClosing = "</sonavert:codesign-data>";

// Files larger than this are not read for elements.
constexpr std::uint64_t MaxFileBytes = std::uint64_t(4) << 30;

// At most this many digits of a "/Length" are read: the value fits 64 bits.
constexpr int MaxLengthDigits = 18;

// How far one stream may inflate: its length times this ratio and a few
// kilobytes for a short one, never more than the archive allows. The
// elements are hex text of compressed bytes, which deflates about two to
// one, so no stream that holds one comes near this. The archive's own ratio
// (128) let a file of 17 MB whose stream is zeros take 2 GB and many
// seconds for each such stream before it was refused.
constexpr std::uint64_t StreamInflateMaxRatio = 16;
constexpr std::uint64_t StreamInflateFloorBytes = 4096;
std::uint64_t StreamInflateLimit(std::uint64_t length);
} // namespace pdf_embedded

// The first occurrence of the needle's bytes lying wholly inside
// [start, end): true with its position, false when there is none (an empty
// needle is found nowhere).
bool findBytes(const char* start, const char* end, const char* needle, const char*& position);

// Turns hex text into bytes as the framework's hex reader does: characters
// that are neither ASCII digits nor letters are skipped, every letter is a
// digit (a or A 10 ... z or Z 35), two digits make a byte (the first shifted
// by four and or-ed with the second, kept to eight bits), a lone last digit
// is dropped and a zero byte ends the text.
void decodeHexText(const char* start, const char* end, juce::MemoryBlock& block);

// Scans the bytes from the start offset for the first Flate stream whose
// inflated text holds the opening tag followed by non-empty text (up to the
// closing tag, or to the end of the text without it). The block receives
// that text decoded (empty when none was found) and found says whether
// there was one. The result is the offset where the scan stopped: after the
// stream that held the element, or where the bytes offered nothing more.
std::size_t extractTaggedHex(const juce::MemoryBlock& bytes, juce::MemoryBlock& block, bool& found,
                             const char* openingTag, const char* closingTag, std::size_t start = 0);

// Reads the file at the path whole (or takes the source bytes) and extracts
// the extra-data element into the block, and the codesign element that
// follows it in a later stream into the codesign text (left as it was when
// there is none).
void readPdfEmbeddedData(const juce::String& path, juce::MemoryBlock& block, bool& found, juce::String& codesign,
                         const juce::MemoryBlock* source = nullptr);

// Paints the portfolio through a PDF painter made for this one file.
void paintPortfolioToPdf(lumo::Portfolio& portfolio, lumo::painters::PDF::Properties& properties);
