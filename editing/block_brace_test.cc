/*
 * Asks opens_block about the last '{' of each short text and compares the answer with whether that
 * brace opens a compound statement.
 */
#include "editing/block_brace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BlockBrace, OpensBlockLooksAtWhatStandsBefore) {
    const struct {
        std::string text;  // the last '{' is asked about
        bool block;
    } cases[] = {
        {"int f()\n{", true},
        {"int f(a) int a; {", true},
        {"  if (a) {", true},
        {"  if ((a)) {", true},
        {"  for (;;) {", true},
        {"  } else {", true},
        {"  do {", true},
        {"  case 1: {", true},
        {"  x = 1; {", true},
        {"  x = 1; { {", true},
        {"int (*f(a))() {", true},
        {"  int b[] = {", false},
        {"  int b[][1] = { {", false},
        {"  p = (struct s) {", false},
        {"  return (struct s) {", false},
        {"  n = sizeof (struct s) {", false},
        {"  x = ({", false},
        {"  f(a, {", false},
        {"{", false},
    };
    // rfind picks the last brace. In "x = 1; { {" the inner brace is asked, and it is a block
    // because the outer brace follows ';'. A lone "{" has nothing before it and is no block.
    for (const auto& c : cases)
        EXPECT_EQ(opens_block(c.text, c.text.rfind('{')), c.block) << c.text;
}

}  // namespace
