/*
 * Builds a page of tabs over four EditSession objects (start menu, showcase packs, stories, forms)
 * that hold their records as JSON. The list accessors parse that JSON into model structs on each
 * call, and edits are written back as JSON. load() fetches five answers and fills the four
 * sessions and the submissions in one step. An edit goes into a session, whose changed signal
 * leads to render(), which redraws rows and editors from the sessions. The save buttons here each
 * send one session's records. The tabs must be built before anything renders, since rendering uses
 * the widgets created there.
 */
#include "features/engage/engage_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/engage/engage_widgets.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

// Keys of the values inside the sessions. load(), the build methods and the accessors must use the
// same key for the same value, so they share these constants. The request bodies are built by
// body() and vitrinesBody() from the model structs, not from these keys.
const QString iceEnabledKey = QStringLiteral("ice_enabled");
const QString questionsKey = QStringLiteral("questions");
const QString menuEnabledKey = QStringLiteral("menu_enabled");
const QString itemsKey = QStringLiteral("items");
const QString packsKey = QStringLiteral("packs");
const QString storyEnabledKey = QStringLiteral("enabled");
const QString onReplyKey = QStringLiteral("on_reply");
const QString onMentionKey = QStringLiteral("on_mention");
const QString formsKey = QStringLiteral("forms");

// Works for any list whose records have a toJson(). Packs go through packValue() instead, because
// toJson() alone would lose their product names.
Json jsonList(const auto& records)
{
    // Starting from an explicit array keeps an empty list an array; a default-constructed value
    // would be null, which is a different shape for whoever reads it back.
    Json list = Json::array();
    for (const auto& record : records)
        list.push_back(record.toJson());
    return list;
}

// A pack as the tab keeps it: its JSON with the product names, which the
// body leaves out.
Json packValue(const Vitrine& pack)
{
    // The names have to be in the stored value because packs() parses the packs anew each time:
    // without them, the first move or delete would write every pack back nameless on the product
    // side.
    Json value = pack.toJson();
    Json names = Json::array();
    for (const QString& name : pack.productNames)
        names.push_back(name.toStdString());
    value["product_names"] = names;
    return value;
}

// What a load brings: every data set read, or a failure (all or none).
struct Loaded
{
    MessengerProfile profile;
    QList<Vitrine> packs;
    StorySettings story;
    QList<FormDef> forms;
    Json submissions;
};

} // namespace

// The order matters: build the tabs, then connect the sessions, then reload. render() dereferences
// the banners, row layouts and buttons that the build methods create, so neither a changed signal
// nor a finished load may reach it earlier.
EngagePage::EngagePage(SessionState& session, QWidget* parent)
    : AppPage(InstagramCopy::menuVitrine(), parent)
    , m_session(session)
    , m_profile(new EditSession(this))
    , m_vitrines(new EditSession(this))
    , m_story(new EditSession(this))
    , m_forms(new EditSession(this))
{
    setObjectName(QStringLiteral("engagePage"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* intro = ui::mutedLabel(InstagramCopy::engageIntro(), ui::TextStyle::bodySmall, content);
    intro->setWordWrap(true);
    intro->setContentsMargins(16, 12, 16, 8);
    column->addWidget(intro);
    // Nothing of the four stored yet: every tab starts from its defaults.
    auto* emptyNote = ui::mutedLabel(EditSession::emptyNoteText(), ui::TextStyle::bodySmall, content);
    emptyNote->setObjectName(QStringLiteral("startsEmptyNote"));
    emptyNote->setWordWrap(true);
    emptyNote->setContentsMargins(16, 0, 16, 8);
    column->addWidget(emptyNote);
    // The note goes to the profile session because load() runs the combined request for all four
    // sessions through that one.
    m_profile->setEmptyNote(emptyNote);
    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("engageTabs"));
    m_tabs->setDocumentMode(true);
    // Tabs keep their natural width, and scroll buttons appear when the titles do not fit in a
    // narrow window.
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setUsesScrollButtons(true);
    m_tabs->addTab(scrollingBody(buildProfileTab()), tr2(u"منوی شروع", u"Start menu"));
    m_tabs->addTab(scrollingBody(buildVitrinesTab()), tr2(u"ویترین‌ها", u"Showcases"));
    m_tabs->addTab(scrollingBody(buildStoryTab()), tr2(u"استوری", u"Stories"));
    m_tabs->addTab(scrollingBody(buildFormsTab()), tr2(u"فرم‌ها", u"Forms"));
    column->addWidget(m_tabs, 1);
    setContent(content);

    // A change in any session redraws the whole page, not just its own tab: pack and form names
    // also appear in the start-menu rows and in both story editors, so renaming a pack must reach
    // those too. Changes that come before the page has content are skipped.
    for (EditSession* form : {m_profile, m_vitrines, m_story, m_forms})
        connect(form, &EditSession::changed, this, [this] {
            if (state().hasContent())
                render();
        });
    // Only the profile save reports a sync result, so only this session's answer is read here. The
    // two members are not part of the session's values, which is why render() is called directly
    // to refresh the sync line.
    connect(m_profile, &EditSession::saved, this, [this](const Json& answer) {
        const Json data = json::field(answer, "data");
        // Compared with a JSON true rather than converted, so a value of another kind counts as
        // not synced instead of failing the handler.
        m_lastSyncOk = json::field(data, "last_sync_ok") == Json(true);
        m_lastSyncError = json::text(data, "last_sync_error");
        render();
    });
    // Comes last, when all widgets and connections that a finished load relies on exist.
    reload();
}

AppPage::LeaveQuestion EngagePage::leaveQuestion() const
{
    // Supplies only the wording, in the order title, question, leave button, stay button. Whether
    // the question is asked is not decided here.
    return {tr2(u"ذخیره نشده", u"Unsaved changes"), tr2(u"تغییرات این صفحه ذخیره نشده. خارج می‌شوید؟", u"This page has unsaved changes. Leave anyway?"),
            tr2(u"خروج", u"Leave"), tr2(u"بمانم", u"Stay")};
}

OwnedTask<> EngagePage::load(LoadMode mode)
{
    // get() sends nothing; it returns a closure that sends the request when called. The closure
    // copies the API pointer and the path pointer, so paths passed to it must outlive the load, as
    // the string literals below do.
    ApiClient* api = &m_session.api();
    const auto get = [api](const char* path) {
        return [api, path] { return api->get(QString::fromLatin1(path)); };
    };
    // All five go out together; the page applies them only when every one
    // came with its record. A missing "data" is nothing stored yet (an empty
    // object, an empty list of submissions); one of another kind fails the
    // load, so no tab shows defaults that a save writes over what is stored.
    const EditSession::Shape stored{.missingIsEmpty = true};
    // One session runs the load for all four. It takes the requests, a step that parses the
    // answers by name, and a step that applies the parsed result; the names given here must match
    // the ones looked up in the parsing step.
    co_await m_profile->load(
        mode,
        {{.name = "profile", .request = get("/channels/instagram/messenger-profile"), .shape = stored},
         {.name = "packs", .request = get("/channels/instagram/vitrines"), .shape = stored},
         {.name = "story", .request = get("/channels/instagram/story-automation"), .shape = stored},
         {.name = "forms", .request = get("/channels/instagram/forms"), .shape = stored},
         {.name = "submissions",
          .request = [api] {
              // A single request with a limit of 50, without paging, so the submissions and the
              // CSV made from them cover just what this one answer holds.
              return api->get(QStringLiteral("/channels/instagram/form-submissions"), GetOptions{.query = Query{{QStringLiteral("limit"), QStringLiteral("50")}}});
          },
          .shape = {.list = true, .missingIsEmpty = true}}},
        [](const Json& records) {
            // All parsing happens here, before anything on the page changes. A reader that throws,
            // say on the forms, therefore leaves the profile, packs and stories as they were, even
            // though their own answers were readable.
            Loaded loaded{MessengerProfile::fromData(records["profile"]), vitrinesFromData(records["packs"]), StorySettings::fromData(records["story"]),
                          formsFromData(records["forms"]), submissionsFromAnswer(records["submissions"])};
            return loaded;
        },
        [this](Loaded&& loaded) {
            // From here on the answers are parsed, so this step only stores them. The sync result
            // is kept in page members because it is shown but never edited or sent back.
            m_lastSyncOk = loaded.profile.lastSyncOk;
            m_lastSyncError = loaded.profile.lastSyncError;
            m_profile->setLoaded(Json{{iceEnabledKey.toStdString(), loaded.profile.iceEnabled},
                                      {questionsKey.toStdString(), jsonList(loaded.profile.questions)},
                                      {menuEnabledKey.toStdString(), loaded.profile.menuEnabled},
                                      {itemsKey.toStdString(), jsonList(loaded.profile.items)}});
            // Built by hand with packValue() instead of jsonList(), so the product names survive
            // in the session.
            Json packList = Json::array();
            for (const Vitrine& pack : loaded.packs)
                packList.push_back(packValue(pack));
            m_vitrines->setLoaded(Json{{packsKey.toStdString(), packList}});
            m_story->setLoaded(Json{{storyEnabledKey.toStdString(), loaded.story.enabled},
                                    {onReplyKey.toStdString(), loaded.story.onReply.toJson()},
                                    {onMentionKey.toStdString(), loaded.story.onMention.toJson()}});
            m_forms->setLoaded(Json{{formsKey.toStdString(), jsonList(loaded.forms)}});
            // Submissions are not edited as a form, so they live in a plain member instead of a
            // session. The result is handed over as an rvalue, which allows moving the list out.
            m_submissions = std::move(loaded.submissions);
        });
}

void EngagePage::render()
{
    // Redraws everything from the current session values without tracking what changed. The cost
    // is a repeated parse of short lists; the gain is that names shown across tabs cannot go
    // stale.
    renderProfile();
    renderVitrines();
    renderStory();
    renderForms();
    renderSubmissions();
}

// ---- The records the forms hold.

QList<IceQuestion> EngagePage::questions() const
{
    // Returns a fresh copy parsed from the session. Editing the returned list changes nothing
    // until it is written back with setValue(), as the delete button in renderProfile() does.
    QList<IceQuestion> list;
    for (const Json& item : m_profile->value(questionsKey))
        list << IceQuestion::fromJson(item);
    return list;
}

QList<MenuItem> EngagePage::menuItems() const
{
    QList<MenuItem> list;
    for (const Json& item : m_profile->value(itemsKey))
        list << MenuItem::fromJson(item);
    return list;
}

QList<Vitrine> EngagePage::packs() const
{
    QList<Vitrine> list;
    for (const Json& item : m_vitrines->value(packsKey))
        list << Vitrine::fromJson(item);
    return list;
}

void EngagePage::setPacks(const QList<Vitrine>& list)
{
    // Replaces the whole array in the session. Callers take packs(), change the copy and pass it
    // here; the rows then follow through the changed signal.
    Json value = Json::array();
    for (const Vitrine& pack : list)
        value.push_back(packValue(pack));
    m_vitrines->setValue(packsKey, value);
}

QList<FormDef> EngagePage::forms() const
{
    QList<FormDef> list;
    for (const Json& item : m_forms->value(formsKey))
        list << FormDef::fromJson(item);
    return list;
}

void EngagePage::setForms(const QList<FormDef>& list)
{
    m_forms->setValue(formsKey, jsonList(list));
}

StoryAction EngagePage::storyAction(const QString& key) const
{
    // The key must be onReplyKey or onMentionKey, the two values of the story session that hold an
    // action object.
    return StoryAction::fromJson(m_story->value(key));
}

QList<NamedId> EngagePage::packNames() const
{
    // Reads the packs as currently edited, so a pack that was just added can be picked for a
    // button or story action before the packs are saved.
    QList<NamedId> names;
    for (const Vitrine& pack : packs())
        names << NamedId{pack.id, pack.name};
    return names;
}

QList<NamedId> EngagePage::formNames() const
{
    QList<NamedId> names;
    for (const FormDef& form : forms())
        names << NamedId{form.id, form.name};
    return names;
}

void EngagePage::copyToClipboard(const QString& text, const QString& note)
{
    QGuiApplication::clipboard()->setText(text);
    showSnack(note);
}

QString EngagePage::submissionsCsv() const
{
    // The qualification is needed: inside the class, the plain name finds this member, which takes
    // no arguments, and hides the namespace function.
    return engage::submissionsCsv(m_submissions, AppFormatters::isFa());
}

// ---- Start menu tab.

QWidget* EngagePage::buildProfileTab()
{
    // Sets up only the fixed parts. The question and menu layouts stay empty here and are filled
    // by renderProfile().
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setSpacing(8);
    m_profileBanner = unsavedBanner(tab);
    column->addWidget(m_profileBanner);
    column->addWidget(wrapped(ui::mutedLabel(tr2(u"دکمه‌هایی که اینستا در اپ موبایل نشان می‌دهد. با ذخیره، روی اینستاگرام همگام می‌شوند. در وب معمولاً دیده نمی‌شوند.",
                                                 u"Buttons Instagram shows in the mobile app. Saving syncs them to Instagram. They usually do not appear on web."),
                                             ui::TextStyle::bodySmall, tab)));
    m_syncLine = ui::label({}, ui::TextStyle::bodySmall, tab);
    m_syncLine->setObjectName(QStringLiteral("syncLine"));
    m_syncLine->setWordWrap(true);
    // The line includes the error text from the server. QLabel detects rich text by default, so
    // without this a message containing tags would be rendered as markup.
    m_syncLine->setTextFormat(Qt::PlainText);
    column->addWidget(m_syncLine);

    auto* ice = switchRow(tr2(u"سؤالات شروع چت", u"Chat starter questions"),
                          tr2(u"تا ۴ سؤال روی چت تازه — فقط اپ موبایل اینستا", u"Up to 4 questions on a new chat — Instagram mobile app only"), tab);
    ice->setObjectName(QStringLiteral("iceSwitch"));
    m_profile->bind(iceEnabledKey, ice);
    // switchRow() returns the switch itself, which sits inside a row widget with its texts. The
    // row is what belongs in the layout, hence parentWidget().
    column->addWidget(ice->parentWidget());
    m_questionRows = new QVBoxLayout;
    column->addLayout(m_questionRows);
    m_addQuestion = ui::button(tr2(u"افزودن سؤال", u"Add question"), ui::ButtonKind::text, QStringLiteral("add"), tab);
    m_addQuestion->setObjectName(QStringLiteral("addQuestion"));
    // An index of -1 opens the editor for a new record; the rows pass their own position instead.
    connect(m_addQuestion, &QPushButton::clicked, this, [this] { launch(this, editQuestion(-1)); });
    column->addWidget(m_addQuestion, 0, Qt::AlignLeading);

    column->addWidget(ui::divider(tab));
    auto* menu = switchRow(tr2(u"منوی ثابت گفتگو", u"Persistent chat menu"),
                           tr2(u"تا ۵ آیتم همیشه در چت — فقط اپ موبایل؛ مشتری می‌تواند تایپ هم بکند",
                               u"Up to 5 items always in chat — mobile app only; the customer can still type"),
                           tab);
    menu->setObjectName(QStringLiteral("menuSwitch"));
    m_profile->bind(menuEnabledKey, menu);
    column->addWidget(menu->parentWidget());
    m_menuRows = new QVBoxLayout;
    column->addLayout(m_menuRows);
    m_addMenuItem = ui::button(tr2(u"افزودن آیتم منو", u"Add menu item"), ui::ButtonKind::text, QStringLiteral("add"), tab);
    m_addMenuItem->setObjectName(QStringLiteral("addMenuItem"));
    connect(m_addMenuItem, &QPushButton::clicked, this, [this] { launch(this, editMenuItem(-1)); });
    column->addWidget(m_addMenuItem, 0, Qt::AlignLeading);
    // The two lists have no widget of their own to bind, so they are registered as plain values
    // with an empty array as the default, which questions() and menuItems() can loop over.
    m_profile->bindValue(questionsKey, Json::array());
    m_profile->bindValue(itemsKey, Json::array());

    auto* save = new ui::BusyButton(tr2(u"ذخیره و همگام‌سازی", u"Save and sync"), ui::ButtonKind::filled, tab);
    save->setObjectName(QStringLiteral("saveProfile"));
    m_profile->setSaveButton(save);
    connect(save, &QPushButton::clicked, this, [this] {
        launch(this, m_profile->save({.request = [this](const Json& values) {
                                          MessengerProfile profile;
                                          // The switches come from the values handed to the
                                          // request, with off as the fallback for an absent key,
                                          // while the lists go through the accessors so that
                                          // body() gets parsed records.
                                          profile.iceEnabled = values.value(iceEnabledKey.toStdString(), false);
                                          profile.menuEnabled = values.value(menuEnabledKey.toStdString(), false);
                                          profile.questions = questions();
                                          profile.items = menuItems();
                                          return m_session.api().put(QStringLiteral("/channels/instagram/messenger-profile"), profile.body());
                                      },
                                      .successText = tr2(u"ذخیره شد", u"Saved")}));
    });
    column->addSpacing(16);
    column->addWidget(save, 0, Qt::AlignLeading);
    column->addWidget(wrapped(ui::mutedLabel(tr2(u"تغییرات بعد از «ذخیره و همگام‌سازی» روی اینستاگرام اعمال می‌شود. مشتری هنوز می‌تواند تایپ کند.",
                                                 u"Changes apply on Instagram after “Save and sync”. The customer can still type."),
                                             ui::TextStyle::bodySmall, tab)));
    column->addStretch(1);
    return tab;
}

void EngagePage::renderProfile()
{
    m_profileBanner->setVisible(m_profile->isDirty());
    m_syncLine->setVisible(!m_lastSyncError.isEmpty());
    m_syncLine->setText(m_lastSyncOk ? tr2(u"آخرین همگام‌سازی موفق بود.", u"Last sync succeeded.")
                                     : tr2(u"خطای همگام‌سازی: ", u"Sync error: ") + m_lastSyncError);
    m_syncLine->setProperty("tone", m_lastSyncOk ? "primary" : "error");
    // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the new tone
    // would not show without repolishing.
    ui::repolish(m_syncLine);

    // Fetched once before the loops, since each call parses the whole pack or form list again and
    // both loops need the names for their labels.
    const QList<NamedId> packList = packNames();
    const QList<NamedId> formList = formNames();
    const QList<IceQuestion> list = questions();
    // Rows are rebuilt from scratch on each render. That is what keeps the index captured by the
    // row handlers valid: after deleting row 1 of three, the former row 2 is created anew with
    // index 1.
    clearLayout(m_questionRows);
    for (int i = 0; i < list.size(); ++i) {
        auto* row = recordCard(list[i].title, actionLabel(list[i].payload, packList, formList), nullptr);
        row->setObjectName(QStringLiteral("questionRow"));
        addRowButton(row, QStringLiteral("delete"), tr2(u"حذف", u"Delete"), [this, i] {
            // Reads the list again at click time instead of capturing it. Writing it back triggers
            // the changed handler from the constructor, so no render call is needed here.
            QList<IceQuestion> edited = questions();
            edited.removeAt(i);
            m_profile->setValue(questionsKey, jsonList(edited));
        });
        connect(row, &RecordCard::activated, this, [this, i] { launch(this, editQuestion(i)); });
        m_questionRows->addWidget(row);
    }
    // The limit is kept by hiding the add button: with 3 questions it shows, with 4 it is gone,
    // and deleting one brings it back. Existing rows stay editable at the limit.
    m_addQuestion->setVisible(list.size() < maxQuestions);

    const QList<MenuItem> items = menuItems();
    clearLayout(m_menuRows);
    for (int i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // A web_url item is described by its link, any other type by its payload. Both fields are
        // optional, so an absent one is treated as empty text.
        const QString subtitle = item.type == u"web_url" ? tr2(u"لینک: ", u"Link: ") + item.url.value_or(QString())
                                                         : actionLabel(item.payload.value_or(QString()), packList, formList);
        auto* row = recordCard(item.title, subtitle, nullptr);
        row->setObjectName(QStringLiteral("menuRow"));
        addRowButton(row, QStringLiteral("delete"), tr2(u"حذف", u"Delete"), [this, i] {
            QList<MenuItem> edited = menuItems();
            edited.removeAt(i);
            m_profile->setValue(itemsKey, jsonList(edited));
        });
        connect(row, &RecordCard::activated, this, [this, i] { launch(this, editMenuItem(i)); });
        m_menuRows->addWidget(row);
    }
    // Same rule as for the questions, with 5 as the limit.
    m_addMenuItem->setVisible(items.size() < maxMenuItems);
}

// ---- Showcases tab.

QWidget* EngagePage::buildVitrinesTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setSpacing(8);
    m_vitrinesBanner = unsavedBanner(tab);
    column->addWidget(m_vitrinesBanner);
    column->addWidget(howToCard(InstagramCopy::vitrineHowToTitle(), InstagramCopy::vitrineHowToBody(), tab));
    auto* note = ui::mutedLabel(InstagramCopy::saveLater(), ui::TextStyle::bodySmall, tab);
    // renderVitrines() looks this label up by its object name, as there is no member for it, so
    // the name must stay the same in both places.
    note->setObjectName(QStringLiteral("packsSaveNote"));
    column->addWidget(note);
    m_packRows = new QVBoxLayout;
    column->addLayout(m_packRows);
    m_vitrines->bindValue(packsKey, Json::array());
    auto* add = ui::button(tr2(u"بسته ویترین جدید", u"New showcase pack"), ui::ButtonKind::tonal, QStringLiteral("add"), tab);
    add->setObjectName(QStringLiteral("newPack"));
    connect(add, &QPushButton::clicked, this, [this] { launch(this, editPack(-1)); });
    column->addWidget(add, 0, Qt::AlignLeading);
    auto* save = new ui::BusyButton(tr2(u"ذخیره بسته‌های ویترین", u"Save showcase packs"), ui::ButtonKind::filled, tab);
    save->setObjectName(QStringLiteral("savePacks"));
    m_vitrines->setSaveButton(save);
    connect(save, &QPushButton::clicked, this, [this] {
        launch(this, m_vitrines->save({.request = [this](const Json&) {
                                           // Sends all packs as they stand in the session,
                                           // including their order; vitrinesBody() leaves out the
                                           // product names that the session keeps for display.
                                           return m_session.api().put(QStringLiteral("/channels/instagram/vitrines"), vitrinesBody(packs()));
                                       },
                                       .successText = tr2(u"ویترین‌ها ذخیره شد", u"Showcases saved"),
                                       .preferAnswerMessage = false}));
    });
    column->addWidget(save, 0, Qt::AlignLeading);
    column->addStretch(1);
    return tab;
}

void EngagePage::renderVitrines()
{
    m_vitrinesBanner->setVisible(m_vitrines->isDirty());
    // The note says what the banner says: one of them at a time.
    findChild<QLabel*>(QStringLiteral("packsSaveNote"))->setVisible(!m_vitrines->isDirty());
    const QList<Vitrine> list = packs();
    clearLayout(m_packRows);
    for (int i = 0; i < list.size(); ++i) {
        const Vitrine& pack = list[i];
        // For an enabled pack with 3 products and the id vit, the English line reads "3 products
        // •  ID: vit  •  Active".
        const QString subtitle = AppFormatters::integer(pack.productIds.size()) + tr2(u" محصول", u" products") + QStringLiteral("  •  ")
            + tr2(u"شناسه: ", u"ID: ") + pack.id + QStringLiteral("  •  ") + (pack.enabled ? tr2(u"فعال", u"Active") : tr2(u"خاموش", u"Off"));
        auto* row = recordCard(pack.name, subtitle, nullptr);
        row->setObjectName(QStringLiteral("packRow"));
        // Swaps the pack with a neighbour in a fresh copy of the list. It is captured by value in
        // the button handlers because they run long after this loop iteration. The target must be
        // a valid position, which the two conditions below ensure.
        auto move = [this, i](int to) {
            QList<Vitrine> edited = packs();
            edited.swapItemsAt(i, to);
            setPacks(edited);
        };
        // The first row gets no up button and the last no down button: of three packs, row 0 can
        // only go down, row 1 both ways, row 2 only up, and a single pack has neither.
        if (i > 0)
            addRowButton(row, QStringLiteral("arrow_upward"), QStringLiteral("انتقال بسته به بالا"), [move, i] { move(i - 1); });
        if (i + 1 < list.size())
            addRowButton(row, QStringLiteral("arrow_downward"), QStringLiteral("انتقال بسته به پایین"), [move, i] { move(i + 1); });
        // Captures the id rather than the index, as only the id is needed. For the id vit the
        // copied text is "vitrine:send:vit", the prefix followed by the id.
        addRowButton(row, QStringLiteral("content_copy"), tr2(u"کپی برای منوی شروع", u"Copy for start menu"), [this, id = pack.id] {
            copyToClipboard(vitrinePrefix + id, tr2(u"دستور ویترین کپی شد؛ در منوی شروع «ارسال ویترین» را انتخاب کنید",
                                                    u"Showcase command copied; in the start menu choose “Send showcase”"));
        });
        addRowButton(row, QStringLiteral("edit"), tr2(u"ویرایش", u"Edit"), [this, i] { launch(this, editPack(i)); });
        addRowButton(row, QStringLiteral("delete"), tr2(u"حذف", u"Delete"), [this, i] {
            QList<Vitrine> edited = packs();
            edited.removeAt(i);
            setPacks(edited);
        });
        connect(row, &RecordCard::activated, this, [this, i] { launch(this, editPack(i)); });
        m_packRows->addWidget(row);
    }
}

// ---- Stories tab.

QWidget* EngagePage::buildStoryTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setSpacing(8);
    m_storyBanner = unsavedBanner(tab);
    column->addWidget(m_storyBanner);
    auto* enabled = switchRow(tr2(u"پاسخ خودکار استوری", u"Auto story replies"),
                              tr2(u"وقتی کسی استوری را ریپلای کند یا شما را منشن کند", u"When someone replies to a story or mentions you"), tab);
    enabled->setObjectName(QStringLiteral("storySwitch"));
    m_story->bind(storyEnabledKey, enabled);
    column->addWidget(enabled->parentWidget());
    // Both actions start as a complete default action of type none, not as null, so storyAction()
    // has an object to parse before anything is stored.
    m_story->bindValue(onReplyKey, StoryAction().toJson());
    m_story->bindValue(onMentionKey, StoryAction().toJson());
    column->addWidget(ui::label(tr2(u"ریپلای استوری", u"Story reply"), ui::TextStyle::titleSmall, tab));
    m_replyEditor = storyEditor(onReplyKey, true);
    column->addWidget(m_replyEditor);
    column->addSpacing(16);
    column->addWidget(ui::label(tr2(u"منشن در استوری", u"Story mention"), ui::TextStyle::titleSmall, tab));
    m_mentionEditor = storyEditor(onMentionKey, false);
    column->addWidget(m_mentionEditor);
    column->addSpacing(24);
    auto* save = new ui::BusyButton(tr2(u"ذخیره استوری", u"Save stories"), ui::ButtonKind::filled, tab);
    save->setObjectName(QStringLiteral("saveStory"));
    m_story->setSaveButton(save);
    connect(save, &QPushButton::clicked, this, [this] {
        // A showcase or form action without a chosen one would send nothing.
        for (const QString& key : {onReplyKey, onMentionKey}) {
            // Both actions are checked whatever the state of the main switch, so an incomplete
            // action blocks saving even with story replies off. The reply is checked first, and
            // only the first incomplete one is reported.
            const StoryAction action = storyAction(key);
            // An absent id and an empty one count the same. A vitrine action without vitrineId
            // becomes empty text here and is refused; an action of type text or none passes
            // without an id.
            if ((action.type == u"vitrine" && action.vitrineId.value_or(QString()).isEmpty())
                || (action.type == u"form" && action.formId.value_or(QString()).isEmpty())) {
                showSnack(action.type == u"vitrine" ? tr2(u"برای «ارسال ویترین» یک ویترین انتخاب کنید.", u"Choose a showcase for “Send showcase”.")
                                                    : tr2(u"برای «شروع فرم» یک فرم انتخاب کنید.", u"Choose a form for “Start form”."));
                // Leaves before the save is launched, so nothing is sent and the edits stay in the
                // session.
                return;
            }
        }
        launch(this, m_story->save({.request = [this](const Json& values) {
                                        // Rebuilds the settings from the session: the switch from
                                        // the passed values, the two actions through
                                        // storyAction(), the same accessor the check above used.
                                        StorySettings story;
                                        story.enabled = values.value(storyEnabledKey.toStdString(), false);
                                        story.onReply = storyAction(onReplyKey);
                                        story.onMention = storyAction(onMentionKey);
                                        return m_session.api().put(QStringLiteral("/channels/instagram/story-automation"), story.body());
                                    },
                                    .successText = tr2(u"پاسخ استوری ذخیره شد", u"Story replies saved"),
                                    .preferAnswerMessage = false}));
    });
    column->addWidget(save, 0, Qt::AlignLeading);
    column->addStretch(1);
    return tab;
}

QWidget* EngagePage::storyEditor(const QString& key, bool isReply)
{
    // The key ties the editor to one of the two actions. An edit is written to the session under
    // that key, and the resulting render passes the stored action back through show(), so the
    // editor shows what the session holds. The key is captured by value because the handler
    // outlives this call.
    auto* editor = new StoryActionEditor(isReply);
    editor->setObjectName(isReply ? QStringLiteral("replyEditor") : QStringLiteral("mentionEditor"));
    connect(editor, &StoryActionEditor::edited, this, [this, key](const StoryAction& action) { m_story->setValue(key, action.toJson()); });
    return editor;
}

void EngagePage::renderStory()
{
    m_storyBanner->setVisible(m_story->isDirty());
    // The cast holds because both members are assigned only from storyEditor(), which creates a
    // StoryActionEditor; the header declares them as plain QWidget pointers. The pack and form
    // names are passed on each render so that the choices follow unsaved changes in the other
    // tabs.
    static_cast<StoryActionEditor*>(m_replyEditor)->show(storyAction(onReplyKey), packNames(), formNames());
    static_cast<StoryActionEditor*>(m_mentionEditor)->show(storyAction(onMentionKey), packNames(), formNames());
}

} // namespace orvanta::engage
