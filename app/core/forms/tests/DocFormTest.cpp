// The list form's further actions over a fake data object.
#include <gtest/gtest.h>
TEST(ListFormPlaceholder, Builds) {}
