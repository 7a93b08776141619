// Lost answers of comment replies, codes, products, broadcasts, channel posts, campaigns and keys.
#include "lost_answers_fixture.h"

namespace {

using namespace lost_answers;
using T = LostAnswersTest;

// Builds the table of creates and sends whose answer gets lost, one Flow per action. `open` brings
// the page to the point where one press sends, `press` sends as a user would, and `stored` counts
// the copies in the server's data, while `openerShows` and `keepsTyped` look at what the pages
// show. The lambdas run after this function has returned, so they capture its locals by value.
// What changes during a run is kept in the test passed as `t`. Designated initializers must follow
// the order of Flow's members, so a new entry cannot shuffle them.
std::vector<Flow> channelsFlows()
{
    std::vector<Flow> all;

    // The comment opened is given by its place, 0, but the write path and the stored replies name
    // it `c1_0`. Both must keep meaning the same comment, and the selected store must stay 2,
    // since the replies are looked up under the key "2".
    all.push_back({.name = "a public reply to a comment",
                   .open =
                       [](T& t) {
                           t.signIn();
                           t.selectStore(2);
                           auto* host = t.show(new QWidget);
                           // The panel is not shown by itself but inside a plain widget, which is
                           // its parent and owns it. The steps below find it again by type instead
                           // of keeping this pointer.
                           auto* panel = new channels::InstagramMediaCommentsPanel(*t.session, QStringLiteral("17900000000000001"),
                                                                                   QStringLiteral("کپشن"), std::nullopt, true, host);
                           (new QVBoxLayout(host))->addWidget(panel);
                           ASSERT_TRUE(test::waitUntil([panel] { return panel->state().hasContent(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           test::run(panel->openComment(0));
                           ASSERT_NE(panel->composer(), nullptr);
                           panel->composer()->field()->setPlainText(reply);
                       },
                   .press =
                       [](T& t) {
                           auto* panel = t.find<channels::InstagramMediaCommentsPanel>();
                           // The composer goes once the reply is settled as sent, so a further
                           // press finds nothing to send and returns. With the composer still open
                           // the same reply is submitted again.
                           if (!panel->composer())
                               return;
                           // Launched, not run to its end as `openComment` is above: the submit is
                           // still under way while its confirmation is open, and that is accepted
                           // further down.
                           launch(panel->composer(), panel->composer()->submit());
                           QDialog* confirm = nullptr;
                           ASSERT_TRUE(test::waitUntil([&] {
                               // Cleared on each poll, so a dialog seen by an earlier poll is not
                               // kept after it has closed. Hidden dialogs of the same name, such
                               // as one left from an earlier press, are passed over.
                               confirm = nullptr;
                               for (QDialog* d : t.root->findChildren<QDialog*>(QStringLiteral("confirmCommentReply")))
                                   if (d->isVisible())
                                       confirm = d;
                               return confirm != nullptr;
                           }));
                           confirm->accept();
                       },
                   .write = "/channels/instagram/comments/c1_0/reply",
                   .reads = {commentsOfFirst},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int copies = 0;
                               const Json& state = data["instagram_keyword"]["2"];
                               // A store without replies has no such entry, and `state` is const,
                               // so each key is checked before it is indexed. Without a record the
                               // count is 0.
                               if (state.is_object() && state.contains("replies") && state["replies"].contains("c1_0"))
                                   for (const Json& r : state["replies"]["c1_0"])
                                       copies += r.value("text", Json()) == reply.toStdString();
                               return copies;
                           });
                       },
                   // The composer went and the reply shows under the comment.
                   .openerShows =
                       [](T& t) {
                           auto* panel = t.find<channels::InstagramMediaCommentsPanel>();
                           int copies = 0;
                           for (const Json& r : panel->comments()[0].value("replies", Json::array()))
                               copies += r.value("text", Json()) == reply.toStdString();
                           return copies == 1 && !panel->composer();
                       },
                   .told = QStringLiteral("پاسخ ارسال شد"),
                   .serviceShape = {{commentsOfFirst, postComments}},
                   .keepsTyped =
                       [](T& t) {
                           auto* panel = t.find<channels::InstagramMediaCommentsPanel>();
                           return panel->composer() && panel->composer()->field()->toPlainText() == reply;
                       }});

    // The form starts from the defaults of the first template, so the code is the one field left
    // to type. "LOST10" is also what the copies are counted by, in the server's data and in the
    // list, so no other record may carry it.
    all.push_back({.name = "a discount code",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* list = t.show(new discounts::DiscountCodesPage(*t.session));
                           ASSERT_TRUE(test::waitUntil([list] { return list->state().hasContent() && !list->isBusy(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           launch(list, list->openCreate(list->templates()[0]["defaults"]));
                           discounts::DiscountCodeFormPage* form = nullptr;
                           // The assignment inside the condition keeps the form found by the last
                           // poll. Opening it was only launched, so it may not exist yet on the
                           // first look.
                           ASSERT_TRUE(test::waitUntil([&] { return (form = t.find<discounts::DiscountCodeFormPage>()) != nullptr; }));
                           ASSERT_TRUE(t.waitForIdle());
                           form->codeField()->setText(QStringLiteral("LOST10"));
                       },
                   .press =
                       [](T& t) {
                           if (auto* form = t.find<discounts::DiscountCodeFormPage>())
                               t.click(form->saveButton());
                       },
                   .write = "/discount-codes",
                   .reads = {"/discount-codes"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int copies = 0;
                               for (const Json& code : data["discount_codes"])
                                   copies += code.value("code", Json()) == "LOST10";
                               return copies;
                           });
                       },
                   // Closed, and the list shows the code.
                   .openerShows =
                       [](T& t) {
                           auto* list = t.find<discounts::DiscountCodesPage>();
                           // A form still open fails the check even if the list already shows the
                           // code: the page has to close as well as refresh.
                           if (!list || t.find<discounts::DiscountCodeFormPage>())
                               return false;
                           int copies = 0;
                           for (const Json& code : list->codes())
                               copies += code.value("code", Json()) == "LOST10";
                           // Exactly one, so a code listed twice fails just as a missing one does.
                           return copies == 1;
                       },
                   .serviceShape = {{"/discount-codes", discountCodes}},
                   .keepsTyped =
                       [](T& t) {
                           auto* form = t.find<discounts::DiscountCodeFormPage>();
                           return form && form->codeField()->text() == QStringLiteral("LOST10");
                       }});

    all.push_back({.name = "the sample products",
                   .open =
                       [](T& t) {
                           t.signIn();
                           // A store without products: the list opens on its first use.
                           t.count([](Json& data) {
                               // `count` is used here for its access to the server's data, and the
                               // 0 it returns is ignored. Products of other stores are kept; those
                               // of store 1 go before the page is made, so its first load finds
                               // none.
                               Json kept = Json::array();
                               for (const Json& product : data["products"])
                                   if (product.value("store_id", Json()) != 1)
                                       kept.push_back(product);
                               data["products"] = kept;
                               return 0;
                           });
                           auto* page = t.show(new catalog::ProductsPage(*t.session));
                           ASSERT_TRUE(test::waitUntil([page] { return page->body() == catalog::ProductsPage::Body::firstUse; }));
                           ASSERT_TRUE(t.waitForIdle());
                       },
                   .press =
                       [](T& t) {
                           auto* page = t.find<catalog::ProductsPage>();
                           // The button belongs to the first-use view. Once the list shows
                           // products there is nothing more to press, so a repeated press does not
                           // seed a second set.
                           if (page->body() == catalog::ProductsPage::Body::firstUse)
                               t.click(page->firstUseView()->actionButton());
                       },
                   .write = "/products/seed-demo",
                   .reads = {"/products"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int seeded = 0;
                               for (const Json& product : data["products"])
                                   seeded += product.value("store_id", Json()) == 1 && product.value("is_demo", false);
                               // One seeding makes three products, so the rows are turned into
                               // copies by integer division: 3 rows give 1, 6 rows from a double
                               // seeding give 2, and an incomplete set of 2 gives 0. Products not
                               // marked `is_demo` and those of other stores are left out.
                               return seeded / 3;
                           });
                       },
                   // The reload after the lost answer already shows them.
                   .openerShows = [](T& t) { return t.find<catalog::ProductsPage>()->body() == catalog::ProductsPage::Body::products; },
                   .told = QStringLiteral("۳ محصول نمونه با موفقیت ایجاد شدند."),
                   .retryTells = false,
                   .serviceShape = {{"/products", productList}}});

    // ---- Sends whose records do not name them, and creates of other pages.

    const QString broadcastText = QStringLiteral("پیام گروهی بی‌پاسخ");
    // Takes the text as an argument because the data also holds the earlier broadcast sent while
    // opening; counting by body keeps that one out.
    const auto broadcasts = [](T& t, const QString& body) {
        return t.count([&](Json& data) {
            int copies = 0;
            for (const Json& b : data["broadcasts"])
                copies += b.value("body", Json()) == body.toStdString();
            return copies;
        });
    };
    // Writes in the composer the page opens, as a user does: the text typed
    // once; found empty again, it is typed again (and noted), then sent.
    const auto composeBroadcast = [broadcastText](T& t) {
        // A press while a send is under way does nothing. Otherwise each press opens the composer
        // anew, which is how it comes to light whether the page kept the unsent text.
        auto* page = t.find<bots::TelegramBroadcastPage>();
        if (!page || page->actions().isBusy())
            return;
        page->sendButton()->click();
        auto* composer = T::openDialog<CustomerMessageDialog>();
        ASSERT_NE(composer, nullptr);
        // On the first press the composer is empty and `requested` is false, so `dropped` stays
        // false and the text is typed. A later press should find the text there and skip this. If
        // it is empty again, `requested` is already true and `dropped` becomes true; the `||`
        // keeps it so for the rest of the run, and `openerShows` then fails.
        if (composer->field()->toPlainText().isEmpty()) {
            t.dropped = t.dropped || t.requested;
            t.requested = true;
            composer->field()->setPlainText(broadcastText);
        }
        composer->sendButton()->click();
    };
    all.push_back({.name = "a Telegram broadcast",
                   .open =
                       [broadcastText](T& t) {
                           t.signIn();
                           auto* page = t.show(new bots::TelegramBroadcastPage(*t.session, false));
                           // The page must know an audience above zero before the composer is
                           // opened; an unknown total counts as 0 and keeps the wait going.
                           ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && page->total().value_or(0) > 0; }));
                           ASSERT_TRUE(t.waitForIdle());
                           // An earlier broadcast, followed on the status card.
                           page->sendButton()->click();
                           // Typed here directly and not through `composeBroadcast`, which would
                           // set `requested`. The flow's own first typing would then look like a
                           // text the page had dropped.
                           auto* composer = T::openDialog<CustomerMessageDialog>();
                           ASSERT_NE(composer, nullptr);
                           composer->field()->setPlainText(QStringLiteral("پیام گروهی پیشین"));
                           composer->sendButton()->click();
                           // Polling shows that the card follows the earlier broadcast. The lost
                           // one has to take its place there, with no progress bar left from this
                           // one.
                           ASSERT_TRUE(test::waitUntil([page] { return page->isPolling() && !page->actions().isBusy(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           // Both servers forget the requests made so far. The earlier broadcast
                           // went to the same path, and its POST would otherwise be among the
                           // requests recorded for this flow.
                           t.primary->clearRequests();
                           t.fallback->clearRequests();
                       },
                   .press = composeBroadcast,
                   .write = "/channels/telegram/broadcast",
                   // Nothing is read: no record names a broadcast but by the id its answer carried.
                   .stored = [broadcasts, broadcastText](T& t) { return broadcasts(t, broadcastText); },
                   // The card tells of this message, with no figures of the one before.
                   .openerShows =
                       [broadcastText](T& t) {
                           auto* page = t.find<bots::TelegramBroadcastPage>();
                           // The unknown outcome must reach each part of the card: no polling, the
                           // unknown status line, no progress bar, and this message's text in
                           // place of the earlier one. The text must also remain as `unsent`,
                           // ready for the next composer.
                           return !t.dropped && page->isOutcomeUnknown() && !page->isPolling()
                                  && page->statusLine()->text() == bots::TelegramBroadcastPage::unknownStatusText()
                                  && !page->progressBar()->isVisible() && page->bodyView()->plainText() == broadcastText
                                  && page->unsent() && page->unsent()->body == broadcastText;
                       },
                   .told = PageActions::unsettledText(),
                   .retryTells = false,
                   .cannotTell = true,
                   .keepsTyped =
                       [broadcastText](T& t) {
                           const auto& unsent = t.find<bots::TelegramBroadcastPage>()->unsent();
                           return unsent && unsent->body == broadcastText;
                       }});

    const QString postText = QStringLiteral("پست کانال بی‌پاسخ");
    all.push_back({.name = "a channel post",
                   .open =
                       [postText](T& t) {
                           // Written from the list, which holds the posts there were.
                           auto* list = t.openLoaded<channels::ChannelPostsPage>(QStringLiteral("all"));
                           auto* page = new channels::ComposeChannelPostPage(*t.session);
                           // The known posts are handed over before the page is pushed, so it has
                           // them from the start and a post listed earlier can be told from one
                           // made by this save.
                           page->setKnownPosts(list->posts());
                           t.push(page);
                           ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           page->form()->title->setText(QStringLiteral("عنوان"));
                           page->form()->body->setPlainText(postText);
                           page->form()->telegram.field->setText(QStringLiteral("@lost_answers"));
                           page->setSchedule(QDateTime::currentDateTime().addDays(2));
                       },
                   .press =
                       [](T& t) {
                           // The page closes when the post is settled as saved, so a later press
                           // finds no page and sends nothing.
                           if (auto* page = t.find<channels::ComposeChannelPostPage>())
                               launch(page, page->save());
                       },
                   .write = "/channel-posts",
                   .reads = {"/channel-posts"},
                   .stored =
                       [postText](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& post : data["channel_posts"])
                                   copies += post.value("body", Json()) == postText.toStdString();
                               return copies;
                           });
                       },
                   // Closed with true: the list reads again.
                   .openerShows = [](T& t) { return t.result.typeId() == QMetaType::Bool && t.result.toBool(); },
                   .told = QStringLiteral("پست ذخیره شد."),
                   .serviceShape = {{"/channel-posts", channelPosts}},
                   .keepsTyped =
                       [postText](T& t) {
                           auto* page = t.find<channels::ComposeChannelPostPage>();
                           return page && page->form()->body->toPlainText() == postText;
                       }});

    const QString campaignText = QStringLiteral("کمپین پیامکی بی‌پاسخ");
    // Compares two yes/no answers: is the campaign for the audience, and is that the kind asked
    // for. Any `target_type` other than "audience" therefore counts as "file": false == false adds
    // 1. The message is not looked at, so earlier campaigns count too and the result needs a
    // baseline.
    const auto shownOf = [](sms::SmsMarketingPage* page, const char* kind) {
        int shown = 0;
        for (const Json& campaign : page->campaigns())
            shown += (campaign.value("target_type", Json()) == "audience") == (std::string(kind) == "audience");
        return shown;
    };
    const auto openCampaigns = [campaignText, shownOf](T& t, const char* kind) {
        t.signIn();
        // The second store sends through its own panel.
        t.selectStore(2);
        auto* page = t.show(new sms::SmsMarketingPage(*t.session));
        ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && page->isCustomGatewayActive(); }));
        ASSERT_TRUE(t.waitForIdle());
        page->messageField()->setPlainText(campaignText);
        // The baseline for this kind, taken after the history has loaded and before anything is
        // sent. `confirmCampaign` and `campaignsShown` both measure against it, so it must be set
        // before the first press.
        t.listedBefore = shownOf(page, kind);
    };
    // Unlike `shownOf`, this also matches the message, so campaigns the data held before are not
    // counted. It goes through the wallets of all stores, and one without campaigns adds nothing.
    const auto campaignsOf = [campaignText](T& t, const char* kind) {
        return t.count([&](Json& data) {
            int copies = 0;
            for (const Json& wallet : data["sms_wallets"])
                for (const Json& campaign : wallet.value("campaigns", Json::array()))
                    copies += (campaign.value("target_type", Json()) == "audience") == (std::string(kind) == "audience")
                              && campaign.value("message", Json()) == campaignText.toStdString();
            return copies;
        });
    };
    const auto campaignTyped = [campaignText](T& t) { return t.find<sms::SmsMarketingPage>()->messageField()->toPlainText() == campaignText; };
    // The history shows what the server holds, and the message stays typed.
    const auto campaignsShown = [campaignsOf, shownOf, campaignTyped](T& t, const char* kind) {
        // With 2 campaigns of the kind listed before and 1 stored copy, the history must show 3.
        // This checks that page and server agree; whether there is one copy is told by the stored
        // count, since 2 copies would match a history of 4.
        return shownOf(t.find<sms::SmsMarketingPage>(), kind) == t.listedBefore + campaignsOf(t, kind) && campaignTyped(t);
    };
    // The text stays typed after a campaign: a user presses again until the
    // history shows theirs, or when told it is not known.
    const auto confirmCampaign = [shownOf](T& t, const char* kind, const char* dialogName, bool told = false) {
        auto* page = t.find<sms::SmsMarketingPage>();
        // With `told` false, a press stops once the history has grown past the baseline, as a user
        // stops on seeing the campaign there. With `told` true that check is skipped and the send
        // goes on, though a busy page still stops it.
        if (page->isBusy() || (!told && shownOf(page, kind) > t.listedBefore))
            return;
        // Launched, because the send waits for the confirmation dialog that the next lines find
        // and confirm. The dialog's name must fit the kind, as the two kinds open different ones.
        launch(page, std::string(kind) == "audience" ? page->createAudienceCampaign() : page->uploadCampaign());
        auto* confirm = T::openDialog<QDialog>(QString::fromLatin1(dialogName));
        ASSERT_NE(confirm, nullptr);
        confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    };
    all.push_back({.name = "an SMS campaign to the customers",
                   .open = [openCampaigns](T& t) { openCampaigns(t, "audience"); },
                   .press = [confirmCampaign](T& t) { confirmCampaign(t, "audience", "campaignConfirmDialog"); },
                   .retry = [confirmCampaign](T& t) { confirmCampaign(t, "audience", "campaignConfirmDialog", true); },
                   .write = "/sms-wallet/campaigns",
                   .reads = {"/sms-wallet/campaigns"},
                   .stored = [campaignsOf](T& t) { return campaignsOf(t, "audience"); },
                   .openerShows = [campaignsShown](T& t) { return campaignsShown(t, "audience"); },
                   .told = QStringLiteral("کمپین در صف ارسال قرار گرفت."),
                   .serviceShape = {{"/sms-wallet/campaigns", smsCampaigns}},
                   .keepsTyped = [campaignTyped](T& t) { return campaignTyped(t); }});

    all.push_back({.name = "an SMS campaign to an uploaded list",
                   .open =
                       [openCampaigns](T& t) {
                           openCampaigns(t, "file");
                           const QString path = t.files.filePath(QStringLiteral("lost-answer.csv"));
                           QFile list(path);
                           ASSERT_TRUE(list.open(QIODevice::WriteOnly));
                           list.write("phone,name\n09121234567,Ali\n09351234567,Sara\n");
                           // QFile buffers what is written, so the file is closed before its path
                           // is given to the page; otherwise the page could read an empty list.
                           list.close();
                           // The engine answers the file selector's calls with the path, so no
                           // real chooser opens. It is held by the test because the upload happens
                           // in a later press, after this lambda has ended; the handler copies the
                           // path for the same reason.
                           t.plugins = std::make_unique<engine::Engine>();
                           t.plugins->setMethodHandler(QStringLiteral("orvanta/file_selector"),
                                                       [path](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(path); });
                           t.find<sms::SmsMarketingPage>()->setMode(QStringLiteral("file"));
                       },
                   .press = [confirmCampaign](T& t) { confirmCampaign(t, "file", "fileCampaignDialog"); },
                   .retry = [confirmCampaign](T& t) { confirmCampaign(t, "file", "fileCampaignDialog", true); },
                   .write = "/sms-wallet/campaigns",
                   .reads = {"/sms-wallet/campaigns"},
                   .stored = [campaignsOf](T& t) { return campaignsOf(t, "file"); },
                   .openerShows = [campaignsShown](T& t) { return campaignsShown(t, "file"); },
                   .told = QStringLiteral("کمپین در صف ارسال قرار گرفت."),
                   .serviceShape = {{"/sms-wallet/campaigns", smsCampaigns}},
                   .keepsTyped = [campaignTyped](T& t) { return campaignTyped(t); }});

    const QString keyName = QStringLiteral("کلید پاسخ گمشده");
    // The field keeps the name after a key is made, so an empty field cannot tell that the work is
    // done. The key list is what tells it.
    all.push_back({.name = "a WordPress plugin key",
                   .open =
                       [keyName](T& t) {
                           t.signIn();
                           auto* hub = t.show(new channels::ChannelsPage(*t.session, ChannelsFocus::wordpress));
                           ASSERT_TRUE(test::waitUntil([hub] { return hub->state().hasContent() && !hub->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           hub->webStore()->pluginTab()->keyNameField()->setText(keyName);
                       },
                   // The name stays typed: a user presses again until the key is listed.
                   .press =
                       [keyName](T& t) {
                           auto* tab = t.find<channels::WordpressPluginTab>();
                           // A key of this name already listed ends the press without a click.
                           // `retry` has no such check and clicks in any case, so there it falls
                           // to the tab to deal with the repeated request.
                           for (const Json& key : tab->keyList()->records()->records())
                               if (json::text(key, "name") == keyName)
                                   return;
                           t.click(tab->createKeyButton());
                       },
                   .retry = [](T& t) { t.click(t.find<channels::WordpressPluginTab>()->createKeyButton()); },
                   .write = "/stores/current/api-keys",
                   .reads = {"/stores/current/api-keys"},
                   .stored =
                       [keyName](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& key : data["api_keys"])
                                   copies += key.value("name", Json()) == keyName.toStdString();
                               return copies;
                           });
                       },
                   // Listed once; its whole text, which only the lost answer carried, is not shown.
                   .openerShows =
                       [keyName](T& t) {
                           auto* tab = t.find<channels::WordpressPluginTab>();
                           int listed = 0;
                           for (const Json& key : tab->keyList()->records()->records())
                               listed += json::text(key, "name") == keyName;
                           // Three things together: the key is listed once, `createdKey` is empty
                           // because its full text never came, and the name is still in the field.
                           // Showing a created key here would mean showing a text the page does
                           // not have.
                           return listed == 1 && !tab->createdKey() && tab->keyNameField()->text() == keyName;
                       },
                   .told = QStringLiteral("کلید ساخته شد، اما متن کامل آن به برنامه نرسید و دیگر نمایش داده نمی‌شود؛ "
                                          "آن را حذف کنید و کلید تازه‌ای بسازید."),
                   .serviceShape = {{"/stores/current/api-keys", apiKeys}},
                   .keepsTyped = [keyName](T& t) { return t.find<channels::WordpressPluginTab>()->keyNameField()->text() == keyName; }});

    // A dialog of the page that sends itself: its lines typed (after `prepare`)
    // and confirmed; once it ends, one left open (a failure, or "not known")
    // is closed, as a user closes it to try again, after noting whether it
    // still held what was typed.
    return all;
}

// The flows' names, in the order channelsFlows() makes them.
const char* const channelsFlowNames[] = {"CommentReply", "DiscountCode", "SampleProducts", "TelegramBroadcast", "ChannelPost", "AudienceSmsCampaign", "FileSmsCampaign", "WordpressKey"};

// Runs this table through the flow steps of LostAnswersTest, which reads it through `table()`.
class ChannelsLostAnswersTest : public LostAnswersTest
{
public:
    const std::vector<Flow>& table() const override
    {
        // Built on the first call and then shared by all cases in the process, so the reference
        // returned stays valid. No flow may keep state of its own, as it would carry over into the
        // next case.
        static const std::vector<Flow> all = channelsFlows();
        return all;
    }
};

// One run for each generated case; the parameter picks the flow and its variant.
TEST_P(ChannelsLostAnswersTest, OneCopyWhateverIsPressedAgainAndTheOpenerShowsIt)
{
    runFlow();
}

// The number of cases comes from the name list, not from the table, and the first part of the
// parameter is the index into the names. A new flow needs its name at the same place in
// `channelsFlowNames`; if the orders differ, cases are reported under the wrong name.
INSTANTIATE_TEST_SUITE_P(EveryCreate, ChannelsLostAnswersTest, everyFlow(std::size(channelsFlowNames)),
                         [](const ::testing::TestParamInfo<FlowCase>& info) { return caseName(channelsFlowNames[std::get<0>(info.param)], info.param); });

} // namespace
