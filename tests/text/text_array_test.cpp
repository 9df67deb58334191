/*
 * Tests TextArray: appended texts keep their order and are stored as copies, and indexes start at
 * 1. An index out of range ends the process with exit code 255 and a numbered runtime error
 * message.
 */
#include "text/text_array.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace lilan {
namespace {

TEST(TextArray, AppendKeepsOrderAndCopies) {
  TextArray array;
  EXPECT_EQ(array_element_count(array), 0);
  std::string source = "a";
  array.append(source);
  // Changing the source after append leaves the stored element as "a".
  source = "changed";
  array.append("");
  array.append("c");
  ASSERT_EQ(array_element_count(array), 3);
  EXPECT_EQ(array.at(1), "a");
  EXPECT_EQ(array.at(2), "");
  EXPECT_EQ(array.at(3), "c");
  array.set(2, "b");
  EXPECT_EQ(array.at(2), "b");
}

TEST(TextArrayDeathTest, IndexBelowOneEndsWithError4) {
  TextArray array;
  array.append("x");
  // EXPECT_EXIT runs the call in a child process and matches the message against its standard
  // error.
  EXPECT_EXIT(array.at(0), ::testing::ExitedWithCode(255),
              "错误: 运行时出错!4数组成员引用下标必须大于等于1");
}

TEST(TextArrayDeathTest, IndexAboveCountEndsWithError1) {
  TextArray array;
  array.append("x");
  EXPECT_EXIT(array.set(2, "y"), ::testing::ExitedWithCode(255),
              "错误: 运行时出错!1数组成员引用下标超出定义范围");
}

}  // namespace
}  // namespace lilan
