// Text boxes in document bodies: what comes back, what the upload copy
// leaves out, and that no two boxes share an entry.
#include "document/Flow.h"
#include "document/TextBox.h"
#include "document/DocumentFile.h"
#include "graph/QvmContainer.h"
#include "tests/document/DocumentFixture.h"

#include <string>
#include <vector>

namespace
{
// One typeface under key 0 is enough here: it has a height but no glyphs, and a character with a
// key that has no typeface, such as the 2 used below, is measured with it.
class TextBoxFileTest : public DocumentTest
{
protected:
  TextBoxFileTest()
  {
    lumo::Typeface* regular = globals.typefaces.add(0);
    regular->height = 1.0;
  }
};

// The names of an entry's named children, and the payload of one of them.
struct Entry
{
  // Parallel to payloads: both grow together, in stored order, so keys[i] names payloads[i].
  std::vector<std::string> keys;
  std::vector<std::vector<std::uint8_t>> payloads;
};

std::vector<Entry> entries(const juce::MemoryBlock& bytes)
{
  juce::MemoryInputStream in(bytes, false);
  graph::qvm::Body body;
  std::string error;
  // ASSERT_TRUE works only in functions returning void, so a failed read is reported with its
  // error and the function goes on.
  EXPECT_TRUE(graph::qvm::Read(in, body, error)) << error;
  std::vector<Entry> result;
  for (std::size_t i = 0; i < body.NumEntries(); ++i)
  {
    Entry entry;
    ArchiveCursor block = body.Entry(i);
    ArchiveReadNode node;
    // Stops at the end of the entry or at the first child that does not parse, keeping the
    // children read until then.
    while (!block.AtEnd() && node.Parse(block, true))
    {
      entry.keys.emplace_back(node.GetName());
      entry.payloads.emplace_back(node.GetStart(), node.GetStart() + node.GetLength());
    }
    result.push_back(entry);
  }
  return result;
}

std::size_t count(const std::vector<Entry>& table, const std::vector<std::string>& keys)
{
  std::size_t n = 0;
  // The whole list must match, order included, so an added, missing or moved field makes the count
  // drop.
  for (const Entry& e : table)
    n += e.keys == keys;
  return n;
}

// In the order written; the upload check below relies on "Attachments" being at index 0.
const std::vector<std::string> boxKeys{"Attachments", "studentCanEdit", "studentEditID", "IsMouseSensitive",
                                       "Style",       "Text",           "AttrText"};
} // namespace

TEST_F(TextBoxFileTest, BoxesComeBackWithTheirCharactersStyleAndAttachments)
{
  Document& saved = makeDocument();
  TextStyle wide = makeDefaultTextStyle();
  wide.width = 3;
  wide.backgroundColor = lumo::Color(1.0f, 0.0f, 0.0f, 1.0f);
  auto* first = new TextBox(saved, "Hi", makeDefaultTextStyle());
  first->characters[1].style = 2;
  first->studentCanEdit = true;
  first->studentEditID = "q1";
  const ResourceId audio, video;
  first->attachResource(audio);
  first->attachResource(video);
  // The wide box goes in ahead of the one named first, so it is object 0 after loading and takes
  // its 3 inches of the line before the other is placed.
  saved.getFlow()->addObject(new TextBox(saved, "abc", wide));
  saved.getFlow()->addObject(first);

  DocumentFile record;
  ASSERT_TRUE(saved.writeBody(record));
  const std::vector<Entry> table = entries(record.document);
  // No entry is shared: two styles, three entries a character.
  EXPECT_EQ(count(table, boxKeys), 2u);
  EXPECT_EQ(count(table, {"TextStyle", "TextSize", "TextJustification", "TextBoxWidth", "TextBoxBorder",
                          "TextBoxMargin", "TextColor", "BorderColor", "BackgroundColor", "BulletStyle"}),
            2u);
  // Two characters in "Hi" and three in "abc".
  EXPECT_EQ(count(table, {"Code", "Style", "PtSize", "Color"}), 5u);
  // Each style holds three colours (text, border, background) and each character one: 2 * 3 + 5 =
  // 11.
  EXPECT_EQ(count(table, {"R", "G", "B", "A"}), 2u * 3 + 5);

  Document& loaded = makeDocument();
  ASSERT_TRUE(loaded.readBody(record));
  Flow& flow = *loaded.getFlow();
  ASSERT_EQ(flow.getObjectCount(), 2);
  auto* two = dynamic_cast<TextBox*>(flow.getObject(0));
  auto* one = dynamic_cast<TextBox*>(flow.getObject(1));
  ASSERT_TRUE(one != nullptr && two != nullptr);
  // A box read back must belong to the document that loaded it, not to the one that saved it.
  EXPECT_EQ(&one->getDocument(), &loaded);
  EXPECT_EQ(one->getPlainText(), "Hi");
  EXPECT_EQ(one->characters[0].style, 0);
  EXPECT_EQ(one->characters[1].style, 2);
  EXPECT_TRUE(one->studentCanEdit);
  EXPECT_EQ(one->studentEditID, "q1");
  ASSERT_EQ(one->attachments.n(), 2);
  EXPECT_TRUE(one->attachments[0] == audio && one->attachments[1] == video);
  EXPECT_EQ(two->getPlainText(), "abc");
  EXPECT_EQ(two->style.width, 3);
  EXPECT_EQ(two->style.backgroundColor.red, 1.0f);
  // The regions checked next come from the layout. The line is 6.5 inches wide, so the wide box
  // leaves 6.5 - 3 = 3.5 for the box without a width of its own.
  flow.layout();
  ASSERT_NE(two->region, nullptr);
  EXPECT_EQ(two->region->getSize().x, 3);
  EXPECT_EQ(one->region->getSize().x, 3.5); // the rest of the line

  // The copy for upload carries no attachments; the box keeps them.
  saved.setSavingForUpload(true);
  DocumentFile upload;
  ASSERT_TRUE(saved.writeBody(upload));
  saved.setSavingForUpload(false);
  for (const Entry& e : entries(upload.document))
    if (e.keys == boxKeys)
    {
      // The field is still written, but its payload is a single zero byte, the count of an empty
      // list.
      EXPECT_EQ(e.payloads[0], std::vector<std::uint8_t>{0});
    }
  EXPECT_EQ(first->attachments.n(), 2);
}
