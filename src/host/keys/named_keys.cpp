/*
 * Lists the named keys as rows, some with a condition from NamedKeyWhen, and reduces three
 * modifier flags to one machine modifier.
 */
#include "host/keys/named_keys.h"

namespace glimtok::host {

using machine::NamedKey;
using When = NamedKeyWhen;

// A key alone does not identify a row: Enter stands twice, and Up to Del return under
// KeypadAsCursor. With the size fixed by kNamedKeyCount, a row too many does not compile, but one
// too few leaves a default-filled row at the end.
const std::array<NamedKeyRow, kNamedKeyCount> kNamedKeyRows = {{
    {NamedKey::Enter},
    {NamedKey::Enter},
    {NamedKey::Esc},
    {NamedKey::Tab},
    {NamedKey::Backspace},
    {NamedKey::Space, When::CtrlOrAltHeld},
    {NamedKey::Up},
    {NamedKey::Down},
    {NamedKey::Left},
    {NamedKey::Right},
    {NamedKey::Home},
    {NamedKey::End},
    {NamedKey::PgUp},
    {NamedKey::PgDn},
    {NamedKey::Ins},
    {NamedKey::Del},
    {NamedKey::F1},
    {NamedKey::F2},
    {NamedKey::F3},
    {NamedKey::F4},
    {NamedKey::F5},
    {NamedKey::F6},
    {NamedKey::F7},
    {NamedKey::F8},
    {NamedKey::F9},
    {NamedKey::F10},
    {NamedKey::F11},
    {NamedKey::F12},
    {NamedKey::Up, When::KeypadAsCursor},
    {NamedKey::Down, When::KeypadAsCursor},
    {NamedKey::Left, When::KeypadAsCursor},
    {NamedKey::Right, When::KeypadAsCursor},
    {NamedKey::Home, When::KeypadAsCursor},
    {NamedKey::End, When::KeypadAsCursor},
    {NamedKey::PgUp, When::KeypadAsCursor},
    {NamedKey::PgDn, When::KeypadAsCursor},
    {NamedKey::Ins, When::KeypadAsCursor},
    {NamedKey::Del, When::KeypadAsCursor},
}};

// The first flag set wins, in this order: Ctrl+Alt gives Alt, Ctrl+Shift gives Ctrl.
machine::Modifier modifier_of(bool alt, bool ctrl, bool shift) {
  if (alt) return machine::Modifier::Alt;
  if (ctrl) return machine::Modifier::Ctrl;
  if (shift) return machine::Modifier::Shift;
  return machine::Modifier::None;
}

}  // namespace glimtok::host
