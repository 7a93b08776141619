#pragma once

#include "core/json.h"

#include <QString>

// The items of a bot's texts section: every message and button label the
// bot uses, as the backend lists them (key, group, label, description,
// default, the store's value and, for buttons, their extra settings). The
// page edits each item's value, and each button's meta, as a field of its
// form of its own, so an edit of one item survives a reload of the others.
namespace orvanta::bots::texts {

// A button: of group "buttons", or keyed "btn_…".
bool isButtonItem(const Json& item);
QString keyOf(const Json& item);
// The form's field of an item's value, and of a button's meta.
QString valueField(const QString& key);
QString metaField(const QString& key);

// A button's meta as the page edits it: "style" (text or null), and the
// texts "icon_custom_emoji_id", "url" and "web_app_url" as typed.
Json metaOf(const Json& meta);
// The meta a save sends: each text trimmed, null when empty.
Json metaBody(const Json& meta);
// What "پیش‌فرض" puts back: no style and no texts.
Json clearedMeta();

// The form's values of the items: each keyed item's value, and each
// button's meta.
Json valuesOf(const Json& items);
// The body a save sends: {"texts": key → trimmed value (null when the item
// has no field), "button_meta": key → meta}, in the items' order.
Json bodyOf(const Json& items, const Json& values);

// The items a tab shows: those of its group (the raw "group" compared) with a key.
Json tabItems(const Json& items, bool buttons);

} // namespace orvanta::bots::texts
