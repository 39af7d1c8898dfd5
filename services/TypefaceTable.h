#pragma once
// The application's typeface table: the nine outline typefaces read from the
// resources folder at start-up, each with its style key. The table order is
// the glyph search order.
#include "primitives/String.h"
#include "primitives/Typeface.h"

#include <juce_core/juce_core.h>

#include <functional>

class TypefaceTable : public lumo::Font
{
public:
  struct File
  {
    int key;
    const char* path; // relative to the resources folder
  };
  static constexpr int fileCount = 9;
  // The typefaces loadTypefaces adds, in table order.
  static const File files[fileCount];

  // Shown when a typeface file cannot be opened.
  static const char* const failureTitle;
  static const char* const failureText;

  // What loadTypefaces does when a file cannot be opened: the program shows
  // an alert and exits with code 1; when the action returns, loading stops
  // and reports failure.
  using FailureAction = std::function<void(const prim::String& title, const prim::String& text)>;

  TypefaceTable() = default;
  TypefaceTable(const TypefaceTable&) = delete;
  TypefaceTable& operator=(const TypefaceTable&) = delete;
  // Deletes the typefaces the table added.
  ~TypefaceTable();

  // Appends the key and a new empty typeface, which the table owns.
  lumo::Typeface* add(int key);

  // The first typeface whose key matches; the engravers' name for
  // findTypeface.
  lumo::Typeface* find(int key) const { return findTypeface(key); }

  // Adds the nine typefaces and reads them from the resources folder, one
  // thread per file, waiting for each in table order. A file that is empty
  // or lacks the magic loads as an empty typeface with a warning line. A file
  // that cannot be opened calls the failure action; when that returns, the
  // threads still running are waited for and the result is false.
  bool loadTypefaces(const juce::File& resources, const FailureAction& onFailure);
};
