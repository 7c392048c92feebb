// One dialog item against the row that says what it should be: an item as the resource
// compiler makes it or as the program's resources hold it (their texts are std::string or
// const char*; the fields have the same names).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lxtest {

inline std::string_view ItemText(const char* text) {
    return text ? text : "(null)";
}
inline std::string_view ItemText(const std::string& text) {
    return text;
}

template <typename Item, typename Want>
void ExpectItem(const Item& item, const Want& want) {
    EXPECT_EQ(item.id, want.id);
    EXPECT_EQ(ItemText(item.className), ItemText(want.className));
    EXPECT_EQ(ItemText(item.text), ItemText(want.text));
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    EXPECT_EQ(item.style, want.style) << std::hex << "got " << item.style << ", not " << want.style;
}

}  // namespace lxtest
