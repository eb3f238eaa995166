// The names that scripts and recordings write for the keys without a character.

#include "host/keys/key_names.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace glimtok::host {
namespace {

using machine::Modifier;
using machine::NamedKey;

// Checks the names of keys in both directions, from key to name and back, and the splitting of a
// modifier prefix from a name. Names match exactly, without folding case or trimming. The split
// takes off one prefix at most and does not judge whether the rest names a key; that is left to
// the name lookup.
TEST(KeyNames, EveryNamedKeyHasItsDocumentedName) {
  const struct {
    NamedKey key;
    std::string_view name;
  } cases[] = {
      {NamedKey::Enter, "Enter"}, {NamedKey::Esc, "Esc"},
      {NamedKey::Tab, "Tab"},     {NamedKey::Backspace, "Backspace"},
      {NamedKey::Space, "Space"}, {NamedKey::Up, "Up"},
      {NamedKey::Down, "Down"},   {NamedKey::Left, "Left"},
      {NamedKey::Right, "Right"}, {NamedKey::Home, "Home"},
      {NamedKey::End, "End"},     {NamedKey::PgUp, "PgUp"},
      {NamedKey::PgDn, "PgDn"},   {NamedKey::Ins, "Ins"},
      {NamedKey::Del, "Del"},     {NamedKey::F1, "F1"},
      {NamedKey::F2, "F2"},       {NamedKey::F3, "F3"},
      {NamedKey::F4, "F4"},       {NamedKey::F5, "F5"},
      {NamedKey::F6, "F6"},       {NamedKey::F7, "F7"},
      {NamedKey::F8, "F8"},       {NamedKey::F9, "F9"},
      {NamedKey::F10, "F10"},     {NamedKey::F11, "F11"},
      {NamedKey::F12, "F12"},
  };
  // A key added to the enumeration without a row here stops the build.
  static_assert(std::size(cases) == machine::kNamedKeyCount);
  for (const auto& c : cases) {
    EXPECT_EQ(key_name(c.key), c.name);
    EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
  }
}

TEST(KeyNames, OnlyExactNamesAreKnown) {
  // F0 and F13 lie just outside F1 to F12. "Shift+F5" is unknown because the lookup expects the
  // prefix to be split off already.
  for (std::string_view name : {"Foo", "enter", "ENTER", "F13", "F0", "Enter ", "", "Shift+F5"}) {
    EXPECT_FALSE(key_from_name(name).has_value()) << name;
  }
}

TEST(KeyNames, ModifierPrefixesSplitOffTheirName) {
  const struct {
    std::string_view text;
    Modifier modifier;
    std::string_view name;
  } cases[] = {
      {"F5", Modifier::None, "F5"},
      {"Shift+F5", Modifier::Shift, "F5"},
      {"Ctrl+C", Modifier::Ctrl, "C"},
      {"Alt+x", Modifier::Alt, "x"},
      {"Alt+", Modifier::Alt, ""},
      {"shift+F5", Modifier::None, "shift+F5"},
      {"Ctrl+Alt+x", Modifier::Ctrl, "Alt+x"},
  };
  // "Ctrl+Alt+x" gives Ctrl and leaves "Alt+x", "Alt+" leaves an empty name, and "shift+F5" comes
  // back whole with no modifier.
  for (const auto& c : cases) {
    const ModifiedName split = split_modifier(c.text);
    EXPECT_EQ(split.modifier, c.modifier) << c.text;
    EXPECT_EQ(split.name, c.name) << c.text;
  }
  // The prefix includes its plus sign, so prefix and name can simply be joined.
  EXPECT_EQ(modifier_prefix(Modifier::None), "");
  EXPECT_EQ(modifier_prefix(Modifier::Shift), "Shift+");
  EXPECT_EQ(modifier_prefix(Modifier::Ctrl), "Ctrl+");
  EXPECT_EQ(modifier_prefix(Modifier::Alt), "Alt+");
}

}  // namespace
}  // namespace glimtok::host
