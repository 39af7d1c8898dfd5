// lumofont: writes the typeface outline files the program loads.
//   lumofont convert IN.ttf|IN.otf OUT.lumofont
//   lumofont custom GenBasR.ttf OUT.lumofont
#include "devtools/lumofont/Converter.h"
#include "primitives/File.h"

#include <cstdio>
#include <string>

// Builds the typeface wholly in memory and opens the output only after that has succeeded, so a
// failed conversion leaves an existing file untouched. The exit status is 2 for a wrong command
// line and 1 for a failed conversion or write.
int main(int argc, char** argv)
{
  const std::string command = argc > 1 ? argv[1] : "";
  // argc counts the program name too, so "convert IN OUT" gives 4.
  if (argc != 4 || (command != "convert" && command != "custom"))
  {
    std::fprintf(stderr, "usage: lumofont convert IN.ttf|IN.otf OUT.lumofont\n"
                         "       lumofont custom GenBasR.ttf OUT.lumofont\n");
    return 2;
  }
  lumofont::Typeface typeface;
  std::string error;
  const bool made = command == "convert" ? lumofont::convert(argv[2], typeface, error)
                                         : lumofont::composeScaleDegrees(argv[2], typeface, error);
  if (!made)
  {
    std::printf("Error: %s\n", error.c_str());
    return 1;
  }
  const std::vector<unsigned char> bytes = lumofont::encode(typeface);
  if (!prim::WriteFile(argv[3], bytes.data(), prim::count(bytes.size())))
  {
    std::printf("Error: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
