#include <gtest/gtest.h>
TEST(Frames, Placeholder) {}
