/*
 * Builds small element trees in memory, writes each to a String through written() and compares the
 * whole output text. The trees cover nesting, escaping and a subclass that rebuilds its attributes
 * in Prepare(). AppendTo adds to the string it is given, so written() starts from an empty one.
 */
#include "primitives/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string written(prim::XMLElement& e)
{
  prim::String out;
  e.AppendTo(out);
  return out.utf8();
}

TEST(XMLElement, WritesElementsAttributesAndChildrenInOrder)
{
  prim::XMLElement n("n");
  EXPECT_EQ(written(n), "<n/>");
  n.AddAttribute("k", "v");
  EXPECT_EQ(written(n), "<n k=\"v\"/>");

  prim::XMLElement a("a");
  a.AddAttribute("x", "1");
  a.AddElement("b");
  a.AddText("t");
  // An element with a child element gets a newline before its closing tag; siblings have none
  // between them, and the text-only "p" below has none at all.
  EXPECT_EQ(written(a), "<a x=\"1\"><b/>t\n</a>");

  prim::XMLElement list("a");
  list.AddElement("b");
  list.AddElement("c").AddElement("d").AddText("deep");
  EXPECT_EQ(written(list), "<a><b/><c><d>deep</d>\n</c>\n</a>");

  prim::XMLElement textOnly("p");
  textOnly.AddText("one ");
  textOnly.AddText("two");
  EXPECT_EQ(written(textOnly), "<p>one two</p>");

  prim::String out("before:");
  n.AppendTo(out); // appends to what is there
  EXPECT_EQ(out, "before:<n k=\"v\"/>");
}

TEST(XMLElement, EscapesValuesAndText)
{
  prim::XMLElement e("e");
  e.AddAttribute("title", "say \"<hi>\" & go");
  e.AddText("1 < 2 && \"3\" > 2");
  // Quotes become &quot; in the attribute but stay as they are in text.
  EXPECT_EQ(written(e), "<e title=\"say &quot;&lt;hi&gt;&quot; &amp; go\">1 &lt; 2 &amp;&amp; \"3\" &gt; 2</e>");
}

// An element that fills itself in just before it is written.
struct Counter : prim::XMLElement
{
  Counter() : XMLElement("count") {}
  int writes = 0;
  void Prepare() override
  {
    ++writes;
    // Starting from an empty list leaves just the current count: "1" on the first write, "2" on
    // the second.
    attributes = prim::List<Attribute>();
    AddAttribute("n", prim::String(static_cast<prim::int64>(writes)));
  }
};

TEST(XMLElement, CallsThePreparationHookOfEveryElementBeforeWritingIt)
{
  prim::XMLElement root("root");
  root.AddChild(std::make_unique<Counter>());
  // A null child leaves no trace: the output and the child count show the Counter alone.
  root.AddChild(nullptr);
  EXPECT_EQ(written(root), "<root><count n=\"1\"/>\n</root>");
  EXPECT_EQ(written(root), "<root><count n=\"2\"/>\n</root>");
  EXPECT_EQ(root.Children().size(), 1);
}
} // namespace
