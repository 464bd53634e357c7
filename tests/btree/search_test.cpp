// Opening and closing, searching, stepping and reading under the cursor,
// and the error variables around them.
#include <gtest/gtest.h>

#include <cstring>

#include "index_test_util.h"

namespace vnk::test {
namespace {

class SearchTest : public IndexTest {};

TEST_F(SearchTest, EmptyIndex) {
  IndexHandle* h = Create("e.ndx");
  int32_t ref = 77;
  EXPECT_EQ(Find(h, "a", &ref), INDEX_AFTER_LAST);
  EXPECT_EQ(engine_.IndexNext(h, &ref), INDEX_AFTER_LAST);
  EXPECT_EQ(engine_.IndexPrev(h, &ref), INDEX_BEFORE_FIRST);
  EXPECT_EQ(engine_.IndexPrev(h, &ref), INDEX_BEFORE_FIRST);
  EXPECT_EQ(engine_.IndexNext(h, &ref), INDEX_AFTER_LAST);
  // Neither a find that misses nor a step off either end writes the reference. IndexGetKey below
  // answers INDEX_AFTER_LAST because the last step went past the end, and it leaves the buffer
  // alone.
  EXPECT_EQ(ref, 77);
  char key[4] = "xyz";
  EXPECT_EQ(engine_.IndexGetKey(h, key, 4), INDEX_AFTER_LAST);
  EXPECT_STREQ(key, "xyz");
}

TEST_F(SearchTest, FindResults) {
  IndexHandle* h = Create("f.ndx");
  // Equal keys are ordered by reference, so the index reads bob -4, bob 0, bob 5, bob 9, dan 1
  // whatever the order of insertion.
  for (auto [k, r] : {std::pair{"bob", 5}, {"bob", -4}, {"bob", 0}, {"bob", 9}, {"dan", 1}})
    ASSERT_EQ(Insert(h, k, r), 1);
  struct Case {
    const char* key;
    int16_t result;
    int32_t ref;
  } cases[] = {
      {"bob", INDEX_FOUND, 0},      // the first of the run at reference 0 or more
      {"BOB", INDEX_FOUND, 0},      // letters folded
      {"carl", INDEX_OTHER_KEY, 1}, // between two keys: the next greater one
      {"al", INDEX_OTHER_KEY, -4},
      {"zed", INDEX_AFTER_LAST, 123},
  };
  // The reference starts at 123 in each case, which shows that a find past the last entry leaves
  // it alone. "al" lands on bob -4, the first greater entry: the rule of references from 0 up
  // concerns equal keys only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int32_t ref = 123;
    EXPECT_EQ(Find(h, c.key, &ref), c.result);
    EXPECT_EQ(ref, c.ref);
  }
  int32_t ref = 0;
  ASSERT_EQ(Find(h, "bob", &ref), INDEX_FOUND);
  EXPECT_EQ(engine_.IndexPrev(h, &ref), 1);
  EXPECT_EQ(ref, -4);  // negative references lie before the cursor
  // Stepping off the front loses nothing: the next step forward gives bob -4 again, not bob 0.
  EXPECT_EQ(engine_.IndexPrev(h, &ref), INDEX_BEFORE_FIRST);
  EXPECT_EQ(engine_.IndexNext(h, &ref), 1);
  EXPECT_EQ(ref, -4);
}

TEST_F(SearchTest, FindExact) {
  IndexHandle* h = Create("f.ndx");
  ASSERT_EQ(Insert(h, "bob", 5), 1);
  ASSERT_EQ(Insert(h, "bob", 9), 1);
  // The reference goes in as part of what is sought and comes out as the entry reached. With bob 5
  // and bob 9 stored, 7 lands on bob 9 and counts as another key though the key bytes match; 10
  // lies past both and stays as it was.
  int32_t ref = 9;
  EXPECT_EQ(engine_.IndexFindExact(h, "bob", 3, &ref), INDEX_FOUND);
  EXPECT_EQ(ref, 9);
  ref = 7;
  EXPECT_EQ(engine_.IndexFindExact(h, "bob", 3, &ref), INDEX_OTHER_KEY);
  EXPECT_EQ(ref, 9);  // the entry it landed on
  ref = 10;
  EXPECT_EQ(engine_.IndexFindExact(h, "bob", 3, &ref), INDEX_AFTER_LAST);
  EXPECT_EQ(ref, 10);
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_FIND_EXACT);
}

TEST_F(SearchTest, GetKeyTerminatesOnlyWhenThereIsRoom) {
  IndexHandle* h = Create("k.ndx");
  ASSERT_EQ(Insert(h, "abc", 1), 1);
  int32_t ref = 0;
  ASSERT_EQ(Find(h, "abc", &ref), INDEX_FOUND);
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // Room for 3 takes the key without a terminator, so the '#' after it survives. Room for 8 adds a
  // single zero at index 3 and leaves index 4 untouched.
  EXPECT_EQ(engine_.IndexGetKey(h, buffer, 3), 1);
  EXPECT_EQ(std::string(buffer, 4), "abc#");
  EXPECT_EQ(engine_.IndexGetKey(h, buffer, 8), 1);
  EXPECT_EQ(std::string(buffer, 5), std::string("abc\0#", 5));
  // A buffer shorter than the key is no failure. The 'c' remains from the call before, as nothing
  // is written past the 2 bytes given.
  EXPECT_EQ(engine_.IndexGetKey(h, buffer, 2), 1);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  int16_t length = 0;
  EXPECT_EQ(engine_.IndexGetKeyLength(h, &length), 1);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_GET_KEY_LENGTH);
}

TEST_F(SearchTest, TwoHandlesShareOneFile) {
  IndexHandle* a = Create("s.ndx");
  IndexHandle* b = Open("s.ndx");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(Insert(a, "k", 1), 1);
  int32_t ref = 0;
  EXPECT_EQ(Find(b, "k", &ref), INDEX_FOUND);  // one working copy
  EXPECT_EQ(engine_.IndexClose(a), 1);
  EXPECT_EQ(Find(b, "k", &ref), INDEX_FOUND);  // the file stays open
  EXPECT_EQ(engine_.IndexClose(b), 1);
  EXPECT_INDEX_FAIL(engine_, engine_.IndexClose(b), INDEX_ERROR_HANDLE_NOT_OPEN, INDEX_SITE_CHECK_HANDLE);
  EXPECT_INDEX_FAIL(engine_, Find(b, "k", &ref), INDEX_ERROR_HANDLE_NOT_OPEN, INDEX_SITE_CHECK_HANDLE);
  // The checker works on the file by its path, so it runs once both handles are closed and the
  // insertion is written out.
  IndexCheckReport r = IndexCheckFile(Path("s.ndx").c_str(), nullptr);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.entries, 1u);
}

TEST_F(SearchTest, ErrorVariables) {
  IndexHandle* h = Create("v.ndx");
  int32_t ref = 0;
  EXPECT_INDEX_FAIL(engine_, Delete(h, "x", 1), INDEX_ERROR_EMPTY, INDEX_SITE_DELETE_EMPTY);
  EXPECT_EQ(Find(h, "x", &ref), INDEX_AFTER_LAST);  // a success leaves the failure's code
  EXPECT_EQ(engine_.IndexErrorCode(), INDEX_ERROR_EMPTY);
  // Reading the error code does not count as an operation, so the find is still the last one.
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_FIND);
  IndexHandle* other = Open("v.ndx");  // an open clears it
  EXPECT_EQ(engine_.IndexErrorCode(), 0);
  EXPECT_EQ(engine_.IndexErrorSite(), 0);
  ASSERT_EQ(Insert(h, "a", 1), 1);
  EXPECT_EQ(engine_.IndexReplace(h, "a", 1, 1, "b", 1, 2, 0), 1);
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_REPLACE);
  EXPECT_EQ(engine_.IndexClose(other), 1);
  EXPECT_EQ(engine_.IndexLastOperation(), INDEX_OP_CLOSE);
}

TEST(TerminateClosesTest, HandlesStillOpen) {
  TempDir dir;
  IndexEngine engine;
  dir.Write("t.ndx", EmptyIndexBytes(512));
  ASSERT_EQ(engine.IndexInit(0, 0), 1);
  IndexHandle* h = engine.IndexOpen(dir.Path("t.ndx").c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(engine.IndexInsert(h, "q", 1, 5, 1), 1);
  // The handle is still open here, so terminating has to write the insertion itself; the checker
  // then counts one entry.
  EXPECT_EQ(engine.IndexTerminate(), 1);
  EXPECT_EQ(engine.IndexLastOperation(), INDEX_OP_TERMINATE);
  IndexCheckReport r = IndexCheckFile(dir.Path("t.ndx").c_str(), nullptr);
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.entries, 1u);
}

}  // namespace
}  // namespace vnk::test
