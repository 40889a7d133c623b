// Groups of every size against a plain model: items by value in order and the flat
// id index must agree after every change, whatever the table has grown or shifted.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DataTestSupport.h"
#include "VxData.h"

namespace {

using datatest::Line;

// What the group must hold: ids and item lines, in order.
using Model = std::vector<std::pair<UINT, std::string>>;

void ExpectMatches(const CVxkDataGroup& g, const Model& model, const std::vector<UINT>& ids) {
  ASSERT_EQ(g.GetSize(), static_cast<int>(model.size()));
  for (size_t i = 0; i < model.size(); ++i) {
    ASSERT_EQ(g.GetID(static_cast<int>(i)), model[i].first) << "position " << i;
    ASSERT_EQ(Line(g.GetAt(static_cast<int>(i))), model[i].second) << "position " << i;
  }
  for (UINT id : ids) {
    auto it = std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == id; });
    const int want = it == model.end() ? -1 : static_cast<int>(it - model.begin());
    ASSERT_EQ(g.GetIndex(id), want) << "id " << id;
  }
}

// Ids that share their low bits (one code on many devices) and runs of codes on one
// device: both crowd a poorly spread table.
std::vector<UINT> IdSpace() {
  std::vector<UINT> ids;
  for (UINT dev = 0; dev < 40; ++dev) ids.push_back(VxMakeDataID(dev, DATA_KIND_MEASURE, 7));
  for (UINT code = 0; code < 60; ++code) ids.push_back(VxMakeDataID(3, DATA_KIND_RATING, code));
  for (UINT k = 0; k < 20; ++k) ids.push_back(k << 27);
  ids.push_back(0);
  ids.push_back(0xFFFFFFFFu);
  return ids;
}

TEST(GroupStorageTest, RandomChangesAgreeWithAPlainModel) {
  const std::vector<UINT> ids = IdSpace();
  std::mt19937 rng(20261227);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  CVxkDataGroup g;
  Model model;
  auto find = [&](UINT id) {
    return std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == id; });
  };
  for (int step = 0; step < 4000; ++step) {
    const UINT id = ids[pick(ids.size())];
    const int op = static_cast<int>(pick(10));
    if (op < 5) {
      // Scalars and texts over one another, so items change type in place; as an
      // item, an item taken over, or the value itself.
      const std::string text = "text " + std::to_string(step);
      const int kind = static_cast<int>(pick(3));
      CVxkData item = kind == 0 ? CVxkData(text.c_str(), id) : kind == 1 ? CVxkData(step, id) : CVxkData(step * 0.5, id);
      const std::string line = Line(item);
      switch (pick(3)) {
        case 0:
          g.Add(item);
          break;
        case 1:
          g.Add(std::move(item));
          break;
        default:
          if (kind == 0)
            g.Add(text.c_str(), id);
          else if (kind == 1)
            g.Add(step, id);
          else
            g.Add(step * 0.5, id);
      }
      if (auto it = find(id); it != model.end())
        it->second = line;
      else
        model.emplace_back(id, line);
    } else if (op < 7) {
      auto it = find(id);
      EXPECT_EQ(g.RemoveID(id), it == model.end() ? -1 : static_cast<int>(model.size()) - 1);
      if (it != model.end()) model.erase(it);
    } else if (op == 7 && !model.empty()) {
      const size_t at = pick(model.size());
      g.RemoveAt(static_cast<int>(at));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (op == 8 && !model.empty()) {
      const size_t at = pick(model.size());
      CVxkData item(-step, model[at].first);
      g.SetAt(static_cast<int>(at), item);
      model[at].second = Line(item);
    } else if (step % 97 == 0) {
      g.RemoveByType(RD_double);
      std::erase_if(model, [](const auto& m) { return m.second.find("RD_double") != std::string::npos; });
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMatches(g, model, ids)) << "step " << step;
  }
  // What it ended as survives a copy, an archive and a flat round trip.
  CVxkDataGroup copy(g);
  ExpectMatches(copy, model, ids);
  CArchive out;
  g.Serialize(out);
  CVxkDataGroup parsed;
  CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
  parsed.Serialize(in);
  ExpectMatches(parsed, model, ids);
}

TEST(GroupStorageTest, LargeGroupsGrowShrinkAndRoundTrip) {
  // A whole channel's worth: 3000 devices with 60 values each share 60 codes.
  CVxkDataGroup g;
  for (UINT dev = 1; dev <= 3000; ++dev)
    for (UINT code = 1; code <= 60; ++code) {
      const UINT id = VxMakeDataID(dev, DATA_KIND_MEASURE, code);
      if (code == 60)
        g.Add(("rack " + std::to_string(dev)).c_str(), id);
      else
        g.Add(static_cast<long>(dev * 100 + code), id);
    }
  ASSERT_EQ(g.GetSize(), 180000);
  for (int i = 0; i < g.GetSize(); i += 997) ASSERT_EQ(g.GetIndex(g.GetID(i)), i);
  EXPECT_EQ(g[VxMakeDataID(2999, DATA_KIND_MEASURE, 7)].Get_long(), 299907);
  EXPECT_STREQ(g[VxMakeDataID(3000, DATA_KIND_MEASURE, 60)].Get_string(), "rack 3000");

  CArchive out;
  g.Serialize(out);
  CVxkDataGroup parsed;
  CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
  parsed.Serialize(in);
  ASSERT_FALSE(in.IsFailed());
  ASSERT_EQ(parsed.GetSize(), g.GetSize());
  EXPECT_STREQ(parsed[VxMakeDataID(1500, DATA_KIND_MEASURE, 60)].Get_string(), "rack 1500");

  // Every device but the last loses its texts; the index follows every shift.
  EXPECT_EQ(parsed.RemoveByType(RD_string), 180000 - 3000);
  for (UINT dev = 1; dev <= 3000; dev += 113) {
    EXPECT_EQ(parsed.GetIndex(VxMakeDataID(dev, DATA_KIND_MEASURE, 60)), -1);
    EXPECT_EQ(parsed.GetIndex(VxMakeDataID(dev, DATA_KIND_MEASURE, 1)), static_cast<int>((dev - 1) * 59));
  }
  parsed - g;
  EXPECT_EQ(parsed.GetSize(), 0);
  EXPECT_EQ(parsed.GetIndex(VxMakeDataID(1, DATA_KIND_MEASURE, 1)), -1);
  parsed.Add(1, 77);
  EXPECT_EQ(parsed.GetIndex(77), 0);
}

TEST(GroupStorageTest, SelfMoveAndCopiesOfRepeatedIds) {
  CVxkDataGroup g;
  g.Add("kept", 4);
  g.Add(3, 5);
  CVxkDataGroup& alias = g;
  g = std::move(alias);
  ASSERT_EQ(g.GetSize(), 2);
  EXPECT_STREQ(g[4].Get_string(), "kept");
  EXPECT_EQ(g.GetIndex(5), 1);

  // An archive may hold an id twice; a copy adds item by item, so it folds them.
  CArchive w;
  w << uint32_t{3};
  for (int v : {1, 2, 3}) w << UINT(v == 2 ? 8 : 7) << BYTE(RD_int) << WORD(4) << v;
  const std::vector<BYTE> bytes = w.Detach();
  CVxkDataGroup twice;
  CArchive r(bytes.data(), bytes.size());
  twice.Serialize(r);
  ASSERT_EQ(twice.GetSize(), 3);
  const CVxkDataGroup copy(twice);
  ASSERT_EQ(copy.GetSize(), 2);
  EXPECT_EQ(copy.GetID(0), 7u);
  EXPECT_EQ(copy[7].Get_int(), 3);
  EXPECT_EQ(copy.GetIndex(8), 1);
}

// Most groups are built in rising id order, some after a first item of another kind,
// and are not looked up until they are whole: the first look-up must find what every
// change before it left, however the order was broken on the way.
TEST(GroupStorageTest, ChangesBeforeTheFirstLookUpAgreeWithAPlainModel) {
  const UINT first = VxMakeDataID(9, 0xF, 0x20);  // a link state ahead of the values
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    CVxkDataGroup g;
    Model model;
    UINT next = VxMakeDataID(9, DATA_KIND_MEASURE, 1);
    std::vector<UINT> ids{first};
    auto add = [&](UINT id, int value) {
      // Every third value a double, so that removing one type leaves the others.
      const CVxkData item = value % 3 ? CVxkData(value, id) : CVxkData(value * 0.5, id);
      if (value % 3)
        g.Add(value, id);
      else
        g.Add(value * 0.5, id);
      auto it = std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == id; });
      if (it != model.end())
        it->second = Line(item);
      else
        model.emplace_back(id, Line(item));
      ids.push_back(id);
    };
    if (seed % 2) add(first, -1);
    for (int step = 0; step < 80; ++step) {
      const int op = static_cast<int>(pick(20));
      if (op < 12) {
        next += 1 + static_cast<UINT>(pick(3));
        add(next, step);
      } else if (op == 12 && !model.empty()) {
        add(model.front().first, step);  // the first item's id again
      } else if (op == 13 && !model.empty()) {
        add(model[pick(model.size())].first, step);  // any earlier id again
      } else if (op == 14) {
        add(next - 1 - static_cast<UINT>(pick(4)), step);  // below the last one
      } else if (op == 15 && !model.empty()) {
        const size_t at = pick(model.size());
        g.RemoveAt(static_cast<int>(at));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (op == 16) {
        // What was read from an archive goes on growing as the original would.
        CArchive out;
        g.Serialize(out);
        CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
        g.Serialize(in);
      } else if (op == 17) {
        CVxkDataGroup copy(g);
        g = std::move(copy);
      } else if (op == 18) {
        g.RemoveByType(RD_double);
        std::erase_if(model, [](const auto& m) { return m.second.find("RD_double") != std::string::npos; });
      }
      // Positions and values only: a look-up here would build the index early.
      ASSERT_EQ(g.GetSize(), static_cast<int>(model.size())) << "seed " << seed << " step " << step;
      for (size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(g.GetID(static_cast<int>(i)), model[i].first) << "seed " << seed << " step " << step;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMatches(g, model, ids)) << "seed " << seed;
    // And from the first look-up on, as any other group.
    add(model.empty() ? first : model.front().first, 99);
    ASSERT_NO_FATAL_FAILURE(ExpectMatches(g, model, ids)) << "seed " << seed;
  }
}

TEST(GroupStorageTest, FirstLookUpsFromSeveralThreadsAtOnceAgree) {
  CVxkDataGroup source;
  for (UINT code = 1; code <= 3000; ++code) source.Add(static_cast<long>(code), VxMakeDataID(5, DATA_KIND_MEASURE, code));
  CArchive out;
  source.Serialize(out);
  for (int round = 0; round < 20; ++round) {
    CVxkDataGroup parsed;
    CArchive in(out.GetBuffer().data(), out.GetBuffer().size());
    parsed.Serialize(in);
    const CVxkDataGroup& shared = parsed;
    std::vector<int> wrong(6, 0);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < wrong.size(); ++t)
      readers.emplace_back([&, t] {
        for (UINT code = 1; code <= 3000; ++code)
          if (shared.GetIndex(VxMakeDataID(5, DATA_KIND_MEASURE, code)) != static_cast<int>(code) - 1) ++wrong[t];
      });
    for (auto& r : readers) r.join();
    for (size_t t = 0; t < wrong.size(); ++t) ASSERT_EQ(wrong[t], 0) << "round " << round << " reader " << t;
  }
}

}  // namespace
