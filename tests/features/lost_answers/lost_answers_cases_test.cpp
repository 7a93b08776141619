// A write whose answer was lost beside what else happened meanwhile: a
// change typed after "not known", another member's like write, an earlier
// like record.
#include "lost_answers_fixture.h"

namespace {

using namespace lost_answers;

// A write whose answer was lost beside what else happened meanwhile: a
// change typed after "not known", another member's like write.
class LostAnswerCasesTest : public LostAnswerFixture
{
protected:
    template<typename Change>
    void change(Change inData)
    {
        std::lock_guard lock(primary->mutex());
        inData(primary->data());
    }

    int stored(const std::function<bool(const Json&)>& match, const char* list)
    {
        std::lock_guard lock(primary->mutex());
        int copies = 0;
        for (const Json& record : primary->data()[list])
            copies += match(record);
        return copies;
    }

    // Replies of the text in a ticket of the data.
    int repliesIn(const char* list, long long id, const QString& text)
    {
        std::lock_guard lock(primary->mutex());
        int copies = 0;
        for (const Json& ticket : primary->data()[list]) {
            if (ticket.value("id", 0LL) == id) {
                for (const Json& message : ticket.value("messages", Json::array()))
                    copies += message.value("body", Json()) == text.toStdString();
            }
        }
        return copies;
    }

    // A message put into a ticket's thread by someone else.
    void addToThread(const char* list, long long id, Json message)
    {
        change([&](Json& data) {
            for (Json& ticket : data[list]) {
                if (ticket.value("id", 0LL) == id)
                    ticket["messages"].push_back(message);
            }
        });
    }

    // An order another member made meanwhile, of the form's line.
    void addOrderBySomeoneElse(const QString& customer)
    {
        change([&](Json& data) {
            long long next = 0;
            for (const Json& order : data["orders"])
                next = std::max(next, order.value("id", 0LL));
            data["orders"].push_back(Json{
                {"id", next + 1},
                {"store_id", 1},
                {"status", "confirmed"},
                {"channel", "manual"},
                {"payment_method", "cod"},
                {"subtotal", 1000},
                {"discount_amount", 0},
                {"shipping_amount", 0},
                {"total", 1000},
                {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
                {"customer", {{"id", nullptr}, {"name", customer.toStdString()}}},
                {"items", Json::array({Json{{"title", "کالا"}, {"quantity", 1}, {"unit_price", 1000}, {"line_total", 1000},
                                            {"variant", {{"id", 5001}, {"sku", "MIN-ESF-01"}}}}})}});
        });
    }

    static std::function<bool(const Json&)> orderOf(const QString& customer)
    {
        return [customer](const Json& order) {
            const Json& who = order.value("customer", Json());
            return who.is_object() && who.value("name", Json()) == customer.toStdString();
        };
    }
};

const QString laterText = QStringLiteral("متن تازه پس از پاسخ بی‌جواب");

// A reply whose outcome is not known, then changed in the box and sent
// again: the earlier one is found, the box keeps the new text (neither sent
// nor told as sent), and the next press sends it. Leaving meanwhile asks in
// words that say the outcome is not known.
TEST_F(LostAnswerCasesTest, AReplyChangedAfterNotKnownIsKeptAndSentByTheNextPress)
{
    signIn();
    reshapeEither("GET", "/support/tickets/1", [](Json& answer) { test::keepOnly(answer, customerTicket); });
    auto* page = show(new helpdesk::SupportTicketDetailPage(*session, 1));
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
    ASSERT_TRUE(waitForIdle());
    page->replyField()->setPlainText(reply);
    scriptEither("POST", "/support/tickets/1/messages", Reply::answerLost(), 1);
    scriptEither("GET", "/support/tickets/1", Reply::error(500, "خطای سرور (500)"), 1);
    clearSnacks();
    press(page->sendButton());
    EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
    EXPECT_EQ(page->replyField()->toPlainText(), reply) << "what was typed stays";
    EXPECT_TRUE(page->hasUnsavedInput());
    EXPECT_EQ(page->leaveQuestion().text, AppPage::unsettledLeaveQuestion().text);

    page->replyField()->setPlainText(laterText);
    clearSnacks();
    press(page->sendButton());
    EXPECT_EQ(snackBars->lastShown(), PageActions::earlierArrivedText());
    EXPECT_EQ(page->replyField()->toPlainText(), laterText);
    EXPECT_EQ(sentToEither("POST", "/support/tickets/1/messages").size(), 1u) << "the later text is not sent";
    EXPECT_EQ(repliesIn("support_tickets", 1, reply), 1);
    EXPECT_EQ(repliesIn("support_tickets", 1, laterText), 0);
    EXPECT_TRUE(page->hasUnsavedInput());
    EXPECT_NE(page->leaveQuestion().text, AppPage::unsettledLeaveQuestion().text) << "what is unsaved now is the later text";

    press(page->sendButton());
    EXPECT_EQ(repliesIn("support_tickets", 1, laterText), 1);
    EXPECT_EQ(repliesIn("support_tickets", 1, reply), 1);
    EXPECT_TRUE(page->replyField()->toPlainText().isEmpty());
}

// The same for the manual order form: the order that arrived is the one sent
// first; the form stays open with the address typed since (unsaved), and the
// list is told of the order when the form closes.
TEST_F(LostAnswerCasesTest, AnOrderChangedAfterNotKnownStaysOpenWithTheChange)
{
    reshapeEither("GET", "/orders", [](Json& answer) { test::keepOnly(answer, orderList); });
    orders::OrderFormPage* form = openOrderForm(orderCustomer);
    ASSERT_TRUE(waitForIdle());
    scriptEither("POST", "/orders", Reply::answerLost(), 1);
    scriptEither("GET", "/orders", Reply::error(500, "خطای سرور (500)"), 1);
    auto* submit = form->findChild<QPushButton*>(QStringLiteral("submitButton"));
    clearSnacks();
    press(submit);
    EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
    EXPECT_TRUE(navigator->isCurrent(form));

    auto* address = form->findChild<QPlainTextEdit*>(QStringLiteral("addressField"));
    address->setPlainText(QStringLiteral("اصفهان، خیابان چهارباغ"));
    clearSnacks();
    press(submit);
    EXPECT_EQ(snackBars->lastShown(), PageActions::earlierArrivedText());
    ASSERT_TRUE(navigator->isCurrent(form)) << "the form stays open";
    EXPECT_EQ(address->toPlainText(), QStringLiteral("اصفهان، خیابان چهارباغ"));
    EXPECT_TRUE(form->form()->isDirty(QStringLiteral("addressField")));
    EXPECT_FALSE(form->form()->isDirty(QStringLiteral("customerNameField")));
    EXPECT_EQ(sentToEither("POST", "/orders").size(), 1u);
    EXPECT_EQ(stored(orderOf(orderCustomer), "orders"), 1);
    EXPECT_EQ(stored([](const Json& order) { return orderOf(orderCustomer)(order) && order.value("shipping_address", Json()).is_null(); },
                     "orders"),
              1)
        << "the address typed since is not in the order";
    EXPECT_EQ(form->popResult().typeId(), QMetaType::LongLong) << "leaving tells the list of the order";
}

// A create made in a dialog whose outcome is not known, then typed again
// otherwise in a new dialog: the press finds the earlier one, says so and
// leaves the dialog open with what was typed since (neither sent nor told as
// sent); the next press sends it.
TEST_F(LostAnswerCasesTest, ADialogCreateChangedAfterNotKnownIsKeptAndSentByTheNextPress)
{
    struct Case
    {
        const char* name;
        std::function<AppPage*()> open;
        std::function<OwnedTask<>(AppPage*)> start;
        const char* dialog;
        const char* field;
        QString first;
        QString later;
        std::string write;
        std::string read;
        // Copies on the server of what was typed.
        std::function<int(const QString&)> stored;
    };
    const QString note = QStringLiteral("انتقال تغییرکرده");
    const Case cases[] = {
        {"a stock transfer, its quantity changed",
         [&]() -> AppPage* {
             auto* page = show(new inventory::StocksPage(*session));
             EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->stocks().empty(); }));
             return page;
         },
         [](AppPage* page) { return static_cast<inventory::StocksPage*>(page)->showTransferDialog(); }, "transferDialog",
         "transferQuantity", QStringLiteral("2"), QStringLiteral("3"), "/stocks/transfer", "/stocks/movements",
         [&](const QString& quantity) {
             // A transfer is a movement out of one warehouse and one into the other.
             return count([&](Json& data) {
                        int rows = 0;
                        for (const Json& movement : data["stock_movements"])
                            rows += movement.value("note", Json()) == note.toStdString()
                                    && std::abs(movement.value("quantity", 0)) == quantity.toInt();
                        return rows;
                    })
                    / 2;
         }},
        {"a task, its title changed",
         [&]() -> AppPage* {
             auto* page = show(new todos::TodosPage(*session));
             EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
             return page;
         },
         [](AppPage* page) { return static_cast<todos::TodosPage*>(page)->openTask(Json()); }, "taskDialog", "titleField",
         QStringLiteral("کار نخست"), QStringLiteral("کار دگرگون"), "/todos/items", "/todos/items",
         [&](const QString& title) {
             return count([&](Json& data) {
                 int copies = 0;
                 for (const Json& task : data["todos"]["items"])
                     copies += task.value("title", Json()) == title.toStdString();
                 return copies;
             });
         }},
    };
    signIn();
    reshapeEither("GET", "/stocks/movements", [](Json& answer) { test::keepOnly(answer, stockMovements); });
    reshapeEither("GET", "/todos/items", [](Json& answer) { test::keepOnly(answer, todoItems); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppPage* page = c.open();
        ASSERT_TRUE(waitForIdle());
        const auto typeInto = [&](const QString& text) {
            launch(page, c.start(page));
            AppDialog* dialog = openDialog<AppDialog>(QString::fromLatin1(c.dialog));
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return dialog;
            dialog->findChild<QLineEdit*>(QString::fromLatin1(c.field))->setText(text);
            if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("transferNote")))
                field->setText(note);
            return dialog;
        };
        scriptEither("POST", c.write, Reply::answerLost(), 1);
        scriptEither("GET", c.read, Reply::error(500, "خطای سرور (500)"), 1);
        QPointer<AppDialog> dialog = typeInto(c.first);
        ASSERT_TRUE(dialog);
        clearSnacks();
        press(dialog->confirmActions()->confirmButton());
        EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
        ASSERT_TRUE(dialog && dialog->isVisible());
        // Closed, as a user does to type it anew.
        dialog->reject();
        ASSERT_TRUE(waitForIdle());

        dialog = typeInto(c.later);
        ASSERT_TRUE(dialog);
        clearSnacks();
        press(dialog->confirmActions()->confirmButton());
        EXPECT_EQ(snackBars->lastShown(), PageActions::earlierArrivedText());
        ASSERT_TRUE(dialog && dialog->isVisible()) << "what was typed since stays";
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QString::fromLatin1(c.field))->text(), c.later);
        EXPECT_EQ(sentToEither("POST", c.write).size(), 1u) << "the change is not sent";
        EXPECT_EQ(c.stored(c.first), 1);
        EXPECT_EQ(c.stored(c.later), 0);

        press(dialog->confirmActions()->confirmButton());
        EXPECT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        EXPECT_EQ(sentToEither("POST", c.write).size(), 2u);
        EXPECT_EQ(c.stored(c.first), 1);
        EXPECT_EQ(c.stored(c.later), 1);
        EXPECT_EQ(askedAgain, 0);
    }
}

// A task or a post like one made before, ours lost before it was stored:
// the earlier one, which the page listed, is never taken for ours.
TEST_F(LostAnswerCasesTest, AnEarlierLikeTaskOrPostIsNeverTakenForOurs)
{
    signIn();
    reshapeEither("GET", "/todos/items", [](Json& answer) { test::keepOnly(answer, todoItems); });
    reshapeEither("GET", "/channel-posts", [](Json& answer) { test::keepOnly(answer, channelPosts); });
    const QString title = QStringLiteral("کار تکراری");
    const auto tasks = [&] {
        return count([&](Json& data) { return carrying(data["todos"]["items"], "title", title); });
    };
    auto* todosPage = show(new todos::TodosPage(*session));
    ASSERT_TRUE(test::waitUntil([todosPage] { return todosPage->state().hasContent() && !todosPage->state().isFetching(); }));
    ASSERT_TRUE(waitForIdle());
    const auto addTask = [&] {
        launch(todosPage, todosPage->openTask(Json()));
        QPointer<AppDialog> dialog = openDialog<AppDialog>(QStringLiteral("taskDialog"));
        EXPECT_TRUE(dialog);
        if (dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("titleField"))->setText(title);
            press(dialog->confirmActions()->confirmButton());
        }
        return dialog;
    };
    addTask();
    ASSERT_TRUE(test::waitUntil([&] { return carrying(todosPage->tasks(), "title", title) == 1 && !anyBusy(); }));
    ASSERT_TRUE(waitForIdle());
    scriptEither("POST", "/todos/items", Reply::closeSilently(), 1);
    clearSnacks();
    QPointer<AppDialog> dialog = addTask();
    EXPECT_EQ(snackBars->lastShown(), PageActions::notArrivedText());
    EXPECT_TRUE(dialog && dialog->isVisible()) << "not told as made";
    EXPECT_EQ(tasks(), 1);
    if (dialog)
        dialog->reject();
    ASSERT_TRUE(waitForIdle());

    // A post: the list as the opener showed it holds the like one.
    const QString text = QStringLiteral("پست تکراری");
    const auto posts = [&] {
        return count([&](Json& data) { return carrying(data["channel_posts"], "body", text); });
    };
    const QDateTime at = QDateTime::currentDateTime().addDays(3);
    const auto compose = [&](const Json& known) {
        auto* composer = new channels::ComposeChannelPostPage(*session);
        composer->setKnownPosts(known);
        push(composer);
        EXPECT_TRUE(test::waitUntil([composer] { return composer->state().hasContent() && !composer->state().isFetching(); }));
        EXPECT_TRUE(waitForIdle());
        composer->form()->title->setText(QStringLiteral("عنوان"));
        composer->form()->body->setPlainText(text);
        composer->form()->telegram.field->setText(QStringLiteral("@lost_answers"));
        composer->setSchedule(at);
        launch(composer, composer->save());
        settle();
        return composer;
    };
    auto* list = show(new channels::ChannelPostsPage(*session, QStringLiteral("all")));
    ASSERT_TRUE(test::waitUntil([list] { return list->state().hasContent() && !list->state().isFetching(); }));
    ASSERT_TRUE(waitForIdle());
    compose(list->posts());
    ASSERT_TRUE(test::waitUntil([&] { return posts() == 1 && !navigator->canPop(); }));
    list->reload(LoadMode::quiet);
    ASSERT_TRUE(test::waitUntil([&] { return carrying(list->posts(), "body", text) == 1 && !list->state().isFetching(); }));
    ASSERT_TRUE(waitForIdle());
    scriptEither("POST", "/channel-posts", Reply::closeSilently(), 1);
    clearSnacks();
    QPointer<channels::ComposeChannelPostPage> second = compose(list->posts());
    EXPECT_EQ(snackBars->lastShown(), PageActions::notArrivedText());
    EXPECT_TRUE(second && navigator->isCurrent(second)) << "not told as saved";
    EXPECT_EQ(posts(), 1);
}

// A broadcast is never found after its answer was lost: a message sent
// after it (changed meanwhile) asks first. Declined, nothing goes, the
// composer keeps the new text and the card still tells of the first one;
// confirmed, the new one goes once and the card follows it.
TEST_F(LostAnswerCasesTest, ABroadcastAfterALostAnswerAsksAndKeepsWhatWasTyped)
{
    signIn();
    auto* page = show(new bots::TelegramBroadcastPage(*session, false));
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && page->total().value_or(0) > 0; }));
    ASSERT_TRUE(waitForIdle());
    const QString first = QStringLiteral("پیام گروهی نخست");
    const QString later = QStringLiteral("پیام گروهی دگرگون");
    const auto copies = [&](const QString& body) {
        return count([&](Json& data) {
            int n = 0;
            for (const Json& broadcast : data["broadcasts"])
                n += broadcast.value("body", Json()) == body.toStdString();
            return n;
        });
    };
    // Opens the composer (with what it kept), types the text and sends.
    const auto compose = [&](const QString& text) {
        page->sendButton()->click();
        auto* composer = openDialog<CustomerMessageDialog>();
        ASSERT_NE(composer, nullptr);
        composer->field()->setPlainText(text);
        composer->sendButton()->click();
    };
    scriptEither("POST", "/channels/telegram/broadcast", Reply::answerLost(), 1);
    clearSnacks();
    compose(first);
    settle();
    EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
    EXPECT_TRUE(page->isOutcomeUnknown());
    EXPECT_EQ(page->statusLine()->text(), bots::TelegramBroadcastPage::unknownStatusText());
    EXPECT_EQ(page->progressLine()->text(), bots::TelegramBroadcastPage::unknownNoteText());
    ASSERT_TRUE(page->unsent());
    EXPECT_EQ(page->unsent()->body, first);
    EXPECT_EQ(copies(first), 1);

    compose(later);
    settle();
    EXPECT_EQ(askedAgain, 1) << "asked before it goes";
    EXPECT_EQ(sentToEither("POST", "/channels/telegram/broadcast").size(), 1u);
    EXPECT_EQ(copies(later), 0);
    ASSERT_TRUE(page->unsent());
    EXPECT_EQ(page->unsent()->body, later) << "what was typed stays";
    // Read again, the card still tells of the message not known.
    press(page->refreshButton());
    ASSERT_TRUE(test::waitUntil([page] { return !page->audienceState().isFetching(); }));
    EXPECT_TRUE(page->isOutcomeUnknown());
    EXPECT_EQ(page->statusLine()->text(), bots::TelegramBroadcastPage::unknownStatusText());
    EXPECT_EQ(page->bodyView()->plainText(), first);

    compose(later);
    QDialog* asked = openDialog<QDialog>(QStringLiteral("sendAgainDialog"));
    ASSERT_NE(asked, nullptr);
    asked->accept();
    ASSERT_TRUE(test::waitUntil([&] { return !anyBusy() && page->isPolling(); }));
    EXPECT_EQ(sentToEither("POST", "/channels/telegram/broadcast").size(), 2u);
    EXPECT_EQ(copies(first), 1);
    EXPECT_EQ(copies(later), 1);
    EXPECT_FALSE(page->isOutcomeUnknown());
    EXPECT_FALSE(page->unsent());
}

// Another member's like order made meanwhile: a look-up that finds two like
// orders cannot tell which is ours (not known, and sending again asks); one
// of the same lines for another customer is not ours, so ours did not arrive
// and the form stays with what was typed.
TEST_F(LostAnswerCasesTest, AnotherMembersOrderMeanwhileIsNeverTakenForOurs)
{
    struct Case
    {
        const char* name;
        QString ourCustomer;
        QString theirCustomer;
        bool oursLands;
        QString told;
        int ours; // orders of our customer, theirs included
    };
    const Case cases[] = {
        {"the same customer and lines: two like orders", QStringLiteral("خریدار یک"), QStringLiteral("خریدار یک"), true,
         PageActions::unsettledText(), 2},
        {"the same lines for another customer", QStringLiteral("خریدار دو"), QStringLiteral("مشتری دیگر"), false,
         PageActions::notArrivedText(), 0},
    };
    signIn();
    reshapeEither("GET", "/orders", [](Json& answer) { test::keepOnly(answer, orderList); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int asked = askedAgain;
        const size_t posted = sentToEither("POST", "/orders").size();
        orders::OrderFormPage* form = openOrderForm(c.ourCustomer);
        ASSERT_TRUE(waitForIdle());
        addOrderBySomeoneElse(c.theirCustomer);
        scriptEither("POST", "/orders", c.oursLands ? Reply::answerLost() : Reply::closeSilently(), 1);
        auto* submit = form->findChild<QPushButton*>(QStringLiteral("submitButton"));
        clearSnacks();
        press(submit);
        EXPECT_EQ(snackBars->lastShown(), c.told);
        ASSERT_TRUE(navigator->isCurrent(form)) << "not told as recorded";
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->text(), c.ourCustomer);
        EXPECT_EQ(stored(orderOf(c.ourCustomer), "orders"), c.ours);
        if (c.oursLands) {
            // Sent again: the records still cannot tell, so it asks first.
            press(submit);
            EXPECT_EQ(askedAgain, asked + 1);
            EXPECT_EQ(stored(orderOf(c.ourCustomer), "orders"), c.ours);
        }
        EXPECT_EQ(sentToEither("POST", "/orders").size(), posted + 1);
    }
}

// Another member's reply of the same text made meanwhile: told apart from
// ours by the name the thread gives it; where no name tells them apart, or
// only theirs is there, the outcome is not known (never "sent", never "did
// not reach"), the text stays, and sending again asks first.
TEST_F(LostAnswerCasesTest, AnotherMembersReplyMeanwhileIsNeverTakenForOurs)
{
    struct Case
    {
        const char* name;
        bool operatorTicket;
        bool named; // their reply carries a name
        bool oursLands;
        bool known; // settled: ours found
        int copies; // of the text, theirs included
    };
    const Case cases[] = {
        {"a colleague's like reply, ours arrived: told apart by name", false, true, true, true, 2},
        {"a colleague's like reply, ours did not arrive", false, true, false, false, 1},
        {"a like reply without a name, ours arrived", true, false, true, false, 2},
    };
    signIn();
    reshapeEither("GET", "/support/tickets/1", [](Json& answer) { test::keepOnly(answer, customerTicket); });
    reshapeEither("GET", "/platform/tickets/2", [](Json& answer) { test::keepOnly(answer, operatorTicket); });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = reply + QStringLiteral(" ") + QString::number(++n);
        const char* list = c.operatorTicket ? "platform_tickets" : "support_tickets";
        const long long id = c.operatorTicket ? 2 : 1;
        const std::string path = c.operatorTicket ? "/platform/tickets/2" : "/support/tickets/1";
        const int asked = askedAgain;
        const size_t posted = sentToEither("POST", path + "/messages").size();
        QPlainTextEdit* field = nullptr;
        QPushButton* send = nullptr;
        if (c.operatorTicket) {
            auto* page = show(new support::PlatformTicketDetailPage(*session, id));
            ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
            field = page->replyField();
            send = page->sendButton();
        } else {
            auto* page = show(new helpdesk::SupportTicketDetailPage(*session, id));
            ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
            field = page->replyField();
            send = page->sendButton();
        }
        ASSERT_TRUE(waitForIdle());
        field->setPlainText(text);
        // Theirs lands after the page read the thread, before ours is sent.
        Json theirs = c.operatorTicket ? Json{{"id", 9900 + n}, {"author_type", "merchant"}, {"user", nullptr}}
                                       : Json{{"id", 9900 + n}, {"author_type", "staff"}, {"direction", "outbound"},
                                              {"created_at", "2025-01-10T10:00:00Z"}};
        if (c.named)
            theirs["user_name"] = "همکار دیگر";
        theirs["body"] = text.toStdString();
        addToThread(list, id, theirs);
        scriptEither("POST", path + "/messages", c.oursLands ? Reply::answerLost() : Reply::closeSilently(), 1);
        clearSnacks();
        press(send);
        EXPECT_EQ(repliesIn(list, id, text), c.copies);
        if (c.known) {
            EXPECT_TRUE(field->toPlainText().isEmpty());
            continue;
        }
        EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
        EXPECT_EQ(field->toPlainText(), text) << "what was typed stays";
        press(send);
        EXPECT_EQ(askedAgain, asked + 1) << "asked before it goes again";
        EXPECT_EQ(repliesIn(list, id, text), c.copies);
        EXPECT_EQ(sentToEither("POST", path + "/messages").size(), posted + 1);
    }
}

} // namespace
