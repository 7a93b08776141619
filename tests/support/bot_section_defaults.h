#pragma once

#include "dev_server.h"
#include "support/bad_answers.h"

#include <string>
#include <utility>

// What each bot section's save sends from the form's defaults, for a
// section never saved.
namespace orvanta::test::bot_defaults {

using devserver::Json;

// The save of a section value: Telegram's bare, Bale's in its own envelope.
inline SentWrite put(bool bale, const std::string& key, Json value)
{
    if (bale)
        return {"PUT /channels/bale/settings/" + key, Json{{"mode", "own"}, {"data", std::move(value)}}};
    return {"PUT /channels/telegram/" + key, std::move(value)};
}

// Each section's body from its defaults, keys in the order the page sends them.
inline Json homeSection()
{
    return {{"enabled", false}, {"layout", "photo_cards"}, {"show_on_start", true}, {"show_categories_after", false},
            {"title", ""},      {"intro", ""},             {"items", Json::array()}};
}
// The three keys of the keyboard section that the menu page writes: a
// missing "persistent" reads as on there.
inline Json menuKeyboardSection()
{
    return {{"persistent", true}, {"first_item_alone", false}, {"reply_per_row", 2}};
}
inline Json menuSection()
{
    return {{"sync_labels", false}, {"items", Json::array()}};
}
inline Json keyboardSection()
{
    return {{"reply_per_row", 2},      {"inline_per_row", 2},
            {"product_per_row", 1},    {"products_per_page", 8},
            {"persistent", false},     {"first_item_alone", false},
            {"product_list_layout", "full_button"}, {"show_product_attributes", true},
            {"input_field_placeholder", nullptr}};
}
inline Json lockSection()
{
    return {{"enabled", false}, {"channels", Json::array()}};
}
inline Json notificationsSection()
{
    return {{"enabled", false},
            {"admin_chat_id", ""},
            {"bot_mode", "store"},
            {"events", {{"new_order", true}, {"wallet_topup", true}, {"shetab_wallet", true}, {"support_ticket", true}, {"sms_low_balance", true}}}};
}
inline Json paymentSection()
{
    return {{"collect_phone", true},         {"collect_address", true},
            {"iran_phone_only", false},      {"cod_enabled", true},
            {"card_enabled", true},          {"wallet_enabled", true},
            {"bale_wallet_enabled", false},  {"bale_provider_token", ""},
            {"shetab_verify_enabled", false}, {"send_order_qr", true},
            {"qr_size", 280},                {"qr_payload_template", "ORVANTA-ORDER-{order_id}|{store_slug}"},
            {"qr_caption", ""},              {"qr_color", "000000"},
            {"qr_bgcolor", "ffffff"},        {"discount_codes_enabled", true},
            {"zarinpal_enabled", false}};
}
inline Json supportSection()
{
    return {{"enabled", false}, {"title", ""}, {"body", ""}, {"phone", ""}, {"telegram_username", ""}, {"hours", ""}, {"show_faq_first", true}};
}
inline Json textsSection()
{
    return {{"texts", Json::object()}, {"button_meta", Json::object()}};
}

} // namespace orvanta::test::bot_defaults
