// The table viewer against std::sort, measured in the same run on the same
// rows:
// - ours: build an XmlTableViewer over a generated index table of 10,000 rows
//   (headings and column widths measured over every row) and sort it by its
//   title column, as a heading click does;
// - peer: std::sort of the same titles with the same comparison
//   (juce::String::compareNatural without regard to case).
// Goal: ours within 2x of the peer. Each run starts from a fresh copy of the
// table (the copy and the viewer's deletion are not timed); the median of the
// runs is reported.
#include "bench/Timing.h"
#include "import/XmlTableViewer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int rowCount = 10000;
constexpr int runs = 9;

class Viewer : public XmlTableViewer
{
public:
  using XmlTableViewer::XmlTableViewer;
  void tableCellClicked(int, int, int) override {}
};

// Titles like the library's ("Chorale 17 in G minor", "hymn of thanks 3"):
// numbers inside words and mixed letter case, in a scrambled order.
juce::String title(int i)
{
  static const char* const words[] = {"Chorale", "hymn", "Prelude", "evening Song", "Morning hymn", "Fugue"};
  static const char* const keys[] = {"G minor", "c major", "F# Minor", "Bb major", "e Dorian"};
  const unsigned scrambled = unsigned(i) * 2654435761u;
  return juce::String(words[scrambled % 6]) + " " + juce::String(int(scrambled % 997)) + " in " +
         keys[(scrambled >> 8) % 5];
}

std::unique_ptr<juce::XmlElement> makeTable()
{
  auto root = std::make_unique<juce::XmlElement>("xmltable");
  root->setAttribute("title", "Generated");
  auto* columns = root->createNewChildElement("xmlcolumns");
  for (const char* name : {"number", "title", "key", "meter", "file"})
  {
    auto* column = columns->createNewChildElement("column");
    column->setAttribute("name", name);
    if (juce::String(name) == "file")
      column->setAttribute("visible", "no");
  }
  auto* rows = root->createNewChildElement("xmlrows");
  for (int i = 0; i < rowCount; i++)
  {
    auto* row = rows->createNewChildElement("row");
    row->setAttribute("number", i + 1);
    row->setAttribute("title", title(i));
    row->setAttribute("key", i % 2 == 0 ? "G Major" : "A Minor");
    row->setAttribute("meter", i % 3 == 0 ? "3/4" : "4/4");
    row->setAttribute("file", "tulm/" + juce::String(i + 1).paddedLeft('0', 5) + ".xml");
  }
  return root;
}

double seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
  const juce::ScopedJuceInitialiser_GUI framework;
  const std::unique_ptr<juce::XmlElement> table = makeTable();

  std::vector<double> ours, peer;
  for (int r = 0; r < runs; r++)
  {
    auto copy = std::make_unique<juce::XmlElement>(*table);
    auto start = std::chrono::steady_clock::now();
    auto viewer = std::make_unique<Viewer>(std::move(copy));
    viewer->setSize(600, 300);
    viewer->sortOrderChanged(2, true);
    ours.push_back(seconds(start));
    bench::sink = viewer->getRow(0)->getStringAttribute("title").length();
    viewer.reset();

    std::vector<juce::String> titles;
    titles.reserve(rowCount);
    for (const juce::XmlElement* row : table->getChildByName("xmlrows")->getChildIterator())
      titles.push_back(row->getStringAttribute("title"));
    start = std::chrono::steady_clock::now();
    std::sort(titles.begin(), titles.end(),
              [](const juce::String& a, const juce::String& b) { return a.compareNatural(b, false) < 0; });
    peer.push_back(seconds(start));
    bench::sink = titles.front().length();
  }
  const double o = bench::median(ours), p = bench::median(peer);
  std::printf("table viewer: %d rows, build and sort by title %.2f ms; std::sort of the titles %.2f ms; "
              "ratio %.2f (goal: within 2x)\n",
              rowCount, o * 1e3, p * 1e3, o / p);
  return 0;
}
