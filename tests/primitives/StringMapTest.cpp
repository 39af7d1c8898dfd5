/*
 * Checks a string map that keeps its keys in ascending order and treats an entry with the null
 * value as absent from its count and listing. The contents helper turns the listing into a
 * std::map, so whole states can be compared, and the random test runs the same operations on both
 * kinds of map.
 */
#include "primitives/StringMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace
{
// A std::map sorts by itself and would hide a wrong order, so each key is compared with the one
// before it during the walk. The strict comparison also catches a key listed twice.
std::map<std::string, std::string> contents(const prim::StringMap& map)
{
  std::map<std::string, std::string> out;
  prim::String previous;
  for (prim::count i = 0; i < map.n(); ++i)
  {
    const auto& e = map.ith(i);
    if (i > 0)
    {
      EXPECT_LT(previous.juceString().compare(e.key.juceString()), 0) << "not in ascending key order";
    }
    previous = e.key;
    out[e.key.utf8()] = e.value.utf8();
  }
  return out;
}

TEST(StringMap, LookupsThatAreNeverAssignedLeaveNothingBehind)
{
  prim::StringMap map;
  map["b"];
  map["a"];
  EXPECT_EQ(map.n(), 0);
  map["c"] = "3";
  map["d"];
  EXPECT_EQ(contents(map), (std::map<std::string, std::string>{{"c", "3"}}));
}

TEST(StringMap, AValueSetToTheNullValueIsKeptForLookupsButNotListed)
{
  prim::StringMap map;
  map["a"] = "1";
  map["b"] = "2";
  map["a"] = "";
  map["z"] = "26";
  EXPECT_EQ(map["a"], "");
  EXPECT_EQ(map["b"], "2");
  // The entry for "a" sorts first but holds the null value, so index 0 already means "b".
  EXPECT_EQ(map.n(), 2);
  EXPECT_EQ(map.ith(0).key, "b");
  EXPECT_EQ(map.ith(1).key, "z");
}

TEST(StringMap, KeysCompareByCharacterCode)
{
  prim::StringMap map;
  for (const char* key : {"b", "a", "B", "\xc3\xa9", "z", "A", "aa"})
    map[key] = key;
  std::string order;
  for (prim::count i = 0; i < map.n(); ++i)
    order += std::string(map.ith(i).key.utf8()) + " ";
  // Capitals have lower codes than small letters, A being 65 and a 97, and a key comes before a
  // longer one that begins with it.
  EXPECT_EQ(order, "A B a aa b z \xc3\xa9 ");
}

TEST(StringMap, ReadingFindsWhatWasWrittenAndAddsNoValue)
{
  prim::StringMap map;
  map["key"] = "value";
  const prim::StringMap& reader = map;
  EXPECT_EQ(reader["key"], "value");
  EXPECT_EQ(reader["missing"], "");
  EXPECT_EQ(map.n(), 1);
  EXPECT_EQ(map.ith(5).key, ""); // out of range: an empty entry
  map.Clear();
  EXPECT_EQ(map.n(), 0);
  EXPECT_EQ(reader["key"], "");
}

TEST(StringMap, MatchesAStandardMapUnderRandomUse)
{
  // A fixed seed makes a failure repeatable, and 300 possible keys over 4000 steps make
  // overwriting and clearing existing entries common.
  std::mt19937 random(77);
  prim::StringMap map;
  std::map<std::string, std::string> model; // keys with a non-empty value
  for (int step = 0; step < 4000; ++step)
  {
    std::string key = "k" + std::to_string(random() % 300);
    switch (random() % 5)
    {
      case 0:
      case 1:
      {
        std::string value = std::to_string(random() % 1000);
        map[key.c_str()] = value.c_str();
        model[key] = value;
        break;
      }
      case 2:
        map[key.c_str()] = "";
        model.erase(key);
        break;
      case 3:
      {
        const prim::StringMap& reader = map;
        // The count is asked first because model[key] would insert a missing key and upset the
        // later size comparison.
        std::string expected = model.count(key) ? model[key] : "";
        ASSERT_EQ(std::string(reader[key.c_str()].utf8()), expected) << step;
        break;
      }
      default:
        ASSERT_EQ(map.n(), static_cast<prim::count>(model.size())) << step;
    }
  }
  EXPECT_EQ(contents(map), model);

  prim::StringMap copy(map);
  // Changing the copy must not reach the original, so the two cannot share entries that are
  // written in place.
  copy["k1"] = "changed";
  EXPECT_EQ(contents(map), model);
}

TEST(StringMap, AValueOfTheMapLookedUpAsAKey)
{
  prim::StringMap map;
  for (int i = 0; i < 8; ++i) // the next key added moves the entries to a new block
    map[prim::String(static_cast<prim::int64>(i))] = prim::String(static_cast<prim::int64>(i + 100));
  // The inner lookup yields "107", held in the map's own storage. Adding that key moves the
  // entries, so the key's text has to survive the move.
  map[map["7"]] = "x";
  EXPECT_EQ(map["107"], "x");
}
} // namespace
