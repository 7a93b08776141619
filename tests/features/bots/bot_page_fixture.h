#pragma once

#include "bots_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta::test {

// Where a bot keeps a settings section: Telegram's under "/channels/telegram",
// Bale's own under "/channels/bale/settings".
inline std::string sectionPath(const std::string& key, bool bale = false)
{
    return (bale ? std::string("/channels/bale/settings/") : std::string("/channels/telegram/")) + key;
}

// One bot section page (home, menu, keyboard, lock, payment, texts) of
// either bot: opens it, answers its section's next read, saves it and reads
// what the save sent.
template<typename Page>
class BotPageTest : public BotsTest
{
protected:
    Page* openPage(bool bale = false) { return open(new Page(*session, bale)); }

    // The next read of the section answers `section` (in Bale's envelope for
    // Bale, its mode "own").
    void serveSection(const std::string& key, const devserver::Json& section, bool bale = false)
    {
        const devserver::Json data = bale ? devserver::Json{{"mode", "own"}, {"data", section}} : section;
        primary->script("GET", sectionPath(key, bale), devserver::Reply::json(devserver::Json{{"data", data}}), 1);
    }

    // Saves the page, waits for `snack` and the page to settle, and gives
    // the body the last PUT to the section carried.
    devserver::Json saveAndRead(Page* page, const QString& snack, const std::string& key, bool bale = false)
    {
        page->save();
        EXPECT_TRUE(waitForSnack(snack)) << snack.toStdString();
        EXPECT_TRUE(settled(page));
        return lastBody("PUT", sectionPath(key, bale));
    }
};

} // namespace orvanta::test
