// The flat address index of the collide system against std::unordered_map:
// runs of keys that share home slots, erasures from the middle of a run and
// across the wrap of the table, growth with keys erased before it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/collide/pointer_index.h"

namespace {

struct Thing {
  int id = 0;
};

struct IndexCase {
  const char* name;
  int keys;        // how many things there are
  int operations;  // random sets and erasures
  int eraseEvery;  // one operation in this many erases
};

class PointerIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(PointerIndexTest, AgreesWithAHashMapAfterEverySetAndErase) {
  const IndexCase& c = GetParam();
  std::vector<Thing> things(static_cast<size_t>(c.keys));
  for (int i = 0; i < c.keys; ++i) things[static_cast<size_t>(i)].id = i;
  csPointerIndex<Thing, Thing> index;
  std::unordered_map<const Thing*, Thing*> reference;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, c.keys - 1), kind(0, c.eraseEvery - 1);
  for (int op = 0; op < c.operations; ++op) {
    Thing* key = &things[static_cast<size_t>(pick(random))];
    Thing* value = &things[static_cast<size_t>(pick(random))];
    if (kind(random) == 0) {
      index.Erase(key);
      reference.erase(key);
    } else {
      index.Set(key, value);
      reference[key] = value;
    }
    ASSERT_EQ(index.Size(), reference.size()) << "after operation " << op;
    // Every key, present or not, answers as the reference does.
    for (const Thing& t : things) {
      auto it = reference.find(&t);
      ASSERT_EQ(index.Find(&t), it == reference.end() ? nullptr : it->second)
          << "thing " << t.id << " after operation " << op;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, PointerIndexTest,
                         ::testing::Values(IndexCase{"few_keys_mostly_erased", 5, 400, 2},
                                           IndexCase{"table_kept_full", 40, 2000, 3},
                                           IndexCase{"growing_with_erasures", 300, 3000, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerIndexTest, EmptyIndexFindsAndErasesNothing) {
  csPointerIndex<Thing, Thing> index;
  Thing a;
  EXPECT_EQ(index.Find(&a), nullptr);
  index.Erase(&a);
  EXPECT_EQ(index.Size(), 0u);
  index.Set(&a, &a);
  index.Erase(&a);
  EXPECT_EQ(index.Find(&a), nullptr);
  EXPECT_EQ(index.Size(), 0u);
}

}  // namespace
