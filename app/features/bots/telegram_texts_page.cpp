/*
 * Lets the user reword a bot's messages and buttons on two tabs of painted cards, with a real
 * editor over at most one card at a time. The form holds the edited values, m_items the listed
 * items, and the list model only records derived from both by recordOf. Loaded items, and those in
 * a save's answer, go through applyItems, which binds and updates the form fields before it
 * redraws. Edits go the other way: the editor's callbacks write to the form, then refresh the
 * card. m_editingRow and m_editor describe the open editor and are changed together with the
 * "editing" flag of its record.
 */
#include "features/bots/telegram_texts_page.h"

#include "core/api/api_client.h"
#include "core/session/session_state.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/bots/bot_text_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

// One link that is not blank is enough; a value of spaces counts as empty.
bool opensAdvanced(const Json& meta)
{
    return !json::text(json::field(meta, "url")).trimmed().isEmpty() || !json::text(json::field(meta, "web_app_url")).trimmed().isEmpty();
}

} // namespace

TelegramTextsPage::TelegramTextsPage(SessionState& session, bool bale)
    : BotPage(session, bale, QStringLiteral("متن\u200Cهای ربات"), QStringLiteral("botTextsPage"))
{
    // Comes first because the connections below use m_delegate and m_list, which buildContent
    // creates.
    setContent(buildContent());

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("textsBottomBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 8);
    QPushButton* save = addSaveButton(QStringLiteral("ذخیره تغییرات"), bar);
    save->setObjectName(QStringLiteral("saveButton"));
    barLayout->addWidget(save);
    scaffold()->setBottomBar(bar);
    m_bottomBar = bar;
    // Stays hidden until the page state reports content, so nothing can be saved from the bar
    // before the first load.
    bar->hide();
    connect(&state(), &PageState::changed, this, [this] { m_bottomBar->setVisible(state().hasContent()); });
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_delegate->setActionsEnabled(!busy);
        // Changing the delegate's flag repaints nothing by itself, so the visible cards are
        // redrawn here.
        m_list->viewport()->update();
    });
    // A save's answer lists the items again: new keys, labels and defaults.
    connect(&form(), &EditSession::saved, this, [this](const Json& answer) {
        // An answer without a list leaves the items and cards as they are.
        if (std::optional<Json> listed = section(QStringLiteral("texts")).storedList(answer))
            applyItems(std::move(*listed));
    });
    // Last, since applyItems needs the tabs, the list and the delegate in place.
    reload();
}

TelegramTextsPage::~TelegramTextsPage() = default;

QWidget* TelegramTextsPage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(8);
    m_tabs = new QTabBar(column);
    m_tabs->setObjectName(QStringLiteral("textsTabs"));
    m_tabs->addTab(QStringLiteral("پیام\u200Cها"));
    m_tabs->addTab(QStringLiteral("دکمه\u200Cها"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    layout->addWidget(m_tabs);
    m_guide = ui::mutedLabel({}, ui::TextStyle::bodySmall, column);
    m_guide->setObjectName(QStringLiteral("guideLine"));
    layout->addWidget(m_guide);

    m_delegate = new texts::TextCardDelegate;
    // The list asks for an editor through this factory when editRow opens a persistent editor, and
    // that is where m_editor gets set.
    m_delegate->setEditorFactory([this](QWidget* parent, int row) { return makeEditor(parent, row); });
    m_list = texts::makeCardList(m_delegate, column);
    layout->addWidget(m_list, 1);
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) { editRow(row); });
    connect(m_list, &RecordListView::rowPartClicked, this, [this](int row, int part) { partClicked(row, part); });
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged. The editor closes before the refresh, while the model still holds the old
    // tab's rows that m_editingRow refers to.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        closeEditor();
        refreshRecords();
    });

    auto* frame = new AppContentFrame(column, 1280);
    auto* watcher = new WidthClassWatcher(frame);
    const auto pad = [layout, column] { layout->setContentsMargins(AppSpacing::pagePadding(column)); };
    connect(watcher, &WidthClassWatcher::changed, frame, pad);
    pad();
    return frame;
}

void TelegramTextsPage::showTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

// Takes value and meta from the form, not from the item, so a card shows text that is not saved
// yet. The item's value field must be bound first; applyItems sees to that. Meta stays null for
// messages.
Json TelegramTextsPage::recordOf(const Json& item) const
{
    const QString key = texts::keyOf(item);
    const QString metaKey = texts::metaField(key);
    const Json meta = texts::isButtonItem(item) && form().has(metaKey) ? form().value(metaKey) : Json();
    return texts::cardRecord(item, form().value(texts::valueField(key)), meta, m_tabs->currentIndex() == 1,
                             m_advanced.value(key, false));
}

void TelegramTextsPage::refreshRecords()
{
    const bool buttons = m_tabs->currentIndex() == 1;
    if (buttons)
        m_guide->setText(QStringLiteral("متن دکمه + استایل/آیکون. URL یا Web App اختیاری است و رفتار callback را عوض می\u200Cکند. custom "
                                        "emoji فقط با دسترسی بات کار می\u200Cکند."));
    else
        m_guide->setText(QStringLiteral("خالی بگذارید تا متن پیش\u200Cفرض استفاده شود. تگ\u200Cهای HTML %1 مجاز است.")
                             .arg(isBale() ? QStringLiteral("پیام\u200Cرسان") : QStringLiteral("تلگرام")));
    // Built anew from the items and the form on each refresh, then compared with the model so that
    // only cards that differ are set.
    Json records = Json::array();
    for (const Json& item : texts::tabItems(m_items, buttons))
        records.push_back(recordOf(item));

    RecordListModel* model = m_list->records();
    // The same cards in the same order: each changes in place and an open
    // editor stays under the user's cursor.
    bool same = model->rowCount() == int(records.size());
    // Stops at the first differing key: a, b against a, c ends at index 1 with same false. Two
    // empty lists count as the same.
    for (int i = 0; same && i < int(records.size()); ++i)
        same = json::field(model->record(i), "key") == json::field(records[size_t(i)], "key");
    if (same) {
        for (int i = 0; i < int(records.size()); ++i) {
            Json record = records[size_t(i)];
            // The editor gets the record without the flag, as makeEditor hands it over. The flag
            // is added afterwards, so the comparison below does not see a difference in the flag
            // alone and setRecord does not drop it.
            if (i == m_editingRow) {
                if (m_editor)
                    m_editor->refresh(record);
                record["editing"] = true;
            }
            if (record != model->record(i))
                model->setRecord(i, std::move(record));
        }
        m_list->relayoutRows();
    } else {
        // Other cards: the editor follows its item to its new row.
        const QString editing = m_editor ? m_editor->key() : QString();
        // The key is read before this call clears m_editor, and the call precedes setRecords
        // because closing needs the old row's index.
        closeEditor();
        model->setRecords(std::move(records));
        // rowOf searches the new records. If the item is gone it gives -1 and the editor stays
        // closed.
        if (const int row = editing.isEmpty() ? -1 : rowOf(editing); row >= 0)
            editRow(row);
    }
    if (model->rowCount() == 0)
        m_list->showEmpty(new AppEmptyState(QStringLiteral("موردی نیست."), QStringLiteral("notes")));
    else
        m_list->showContent();
}

int TelegramTextsPage::rowOf(const QString& key) const
{
    const RecordListModel* model = m_list->records();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (json::text(json::field(model->record(i), "key")) == key)
            return i;
    }
    return -1;
}

// Does nothing when the key is not on the tab shown. With relayout false the caller leaves row
// heights alone, as while typing, when the editor's heightChanged already triggers the layout.
void TelegramTextsPage::refreshKey(const QString& key, bool relayout)
{
    const int row = rowOf(key);
    if (row < 0)
        return;
    for (const Json& item : m_items) {
        if (texts::keyOf(item) != key)
            continue;
        Json record = recordOf(item);
        // recordOf does not know about the open editor, so the flag is put back before the record
        // is replaced.
        if (row == m_editingRow)
            record["editing"] = true;
        m_list->records()->setRecord(row, std::move(record));
        break;
    }
    if (relayout)
        m_list->relayoutRows();
}

texts::TextCardEditor* TelegramTextsPage::editRow(int row, texts::CardPart part)
{
    RecordListModel* model = m_list->records();
    if (row < 0 || row >= model->rowCount())
        return nullptr;
    // A row already being edited keeps its editor and only moves the focus.
    if (row != m_editingRow) {
        // Must precede the assignment: closeEditor works on m_editingRow and resets it to -1.
        closeEditor();
        m_editingRow = row;
        Json record = model->record(row);
        record["editing"] = true;
        model->setRecord(row, std::move(record));
        m_list->openPersistentEditor(model->index(row, 0));
        m_list->relayoutRows();
        // After the relayout, since the row's height may have changed with the editor.
        m_list->scrollToRow(row);
    }
    if (m_editor)
        m_editor->focusPart(part);
    return m_editor;
}

QWidget* TelegramTextsPage::makeEditor(QWidget* parent, int row)
{
    Json record = m_list->records()->record(row);
    record.erase("editing");
    const QString key = json::text(json::field(record, "key"));
    // The callbacks hold the key and not the row, because a row number can belong to another item
    // after the records are replaced.
    texts::TextCardEditor::Actions editorActions{
        .valueEdited = [this, key](const QString& text) {
            form().setValue(texts::valueField(key), Json(text.toStdString()));
            // The editor stands over the card: its height follows the editor.
            refreshKey(key, false);
        },
        .metaEdited = [this, key](const Json& meta) {
            form().setValue(texts::metaField(key), meta);
            refreshKey(key, false);
        },
        .reset = [this, key] { resetKey(key); },
        .advancedToggled = [this, key](bool open) {
            // Stored before the refresh, as recordOf reads it. The default relayout applies here
            // because the card may change its height.
            m_advanced.insert(key, open);
            refreshKey(key);
        },
    };
    auto* editor = new texts::TextCardEditor(record, editorActions, parent);
    guard(editor);
    connect(editor, &texts::TextCardEditor::heightChanged, this, [this] { m_list->relayoutRows(); });
    m_editor = editor;
    return editor;
}

void TelegramTextsPage::closeEditor()
{
    if (m_editingRow < 0)
        return;
    RecordListModel* model = m_list->records();
    // Resets the member before anything else happens, so a nested call returns at the first check.
    const int row = std::exchange(m_editingRow, -1);
    if (row < model->rowCount()) {
        m_list->closePersistentEditor(model->index(row, 0));
        Json record = model->record(row);
        record.erase("editing");
        model->setRecord(row, std::move(record));
    }
    // Cleared by hand because a view may delete a closed editor only later, and until then the
    // QPointer would still point to it.
    m_editor = nullptr;
    m_list->relayoutRows();
}

// A reset works straight from the painted card without opening an editor; other parts open the
// editor with that part in focus.
void TelegramTextsPage::partClicked(int row, int part)
{
    const auto clicked = texts::CardPart(part);
    if (clicked == texts::CardPart::reset) {
        if (!actions().isBusy())
            resetKey(json::text(json::field(m_list->records()->record(row), "key")));
        return;
    }
    editRow(row, clicked);
}

void TelegramTextsPage::resetKey(const QString& key)
{
    if (actions().isBusy() || !form().has(texts::valueField(key)))
        return;
    form().setValue(texts::valueField(key), Json(""));
    // Only buttons have a meta field, so a message skips this step.
    if (form().has(texts::metaField(key)))
        form().setValue(texts::metaField(key), texts::clearedMeta());
    // refreshKey replaces only the model's record, so an open editor has to be given the emptied
    // values itself. Both read the form, which is why it is changed first.
    if (m_editor && m_editor->key() == key) {
        for (const Json& item : m_items) {
            if (texts::keyOf(item) == key)
                m_editor->refresh(recordOf(item));
        }
    }
    refreshKey(key);
}

void TelegramTextsPage::applyItems(Json items)
{
    // Computed before the items are moved into m_items at the end.
    const Json values = texts::valuesOf(items);
    // A key that stays keeps its fields (and what was typed in them); a new
    // one gets fields that hold its loaded values.
    for (const auto& [name, value] : values.items()) {
        const QString field = QString::fromStdString(name);
        if (!form().has(field))
            form().bindValue(field, value);
    }
    QSet<QString> keys;
    for (const Json& item : items) {
        const QString key = texts::keyOf(item);
        if (key.isEmpty())
            continue;
        keys.insert(key);
        // m_bound still holds the previous keys here. A new button starts open if it has a link; a
        // known one keeps what the user last chose.
        if (!m_bound.contains(key) && texts::isButtonItem(item))
            m_advanced.insert(key, opensAdvanced(json::field(item, "meta")));
    }
    form().setLoaded(values);
    // A key the backend no longer lists: what was typed in it no longer counts.
    for (const QString& gone : m_bound - keys) {
        // With b and c bound before and only c listed now, b is gone: its current value becomes
        // its loaded value, so it no longer counts as a change. The field stays bound and is found
        // again if the key returns.
        for (const QString& field : {texts::valueField(gone), texts::metaField(gone)}) {
            if (form().has(field))
                form().setLoaded(Json{{field.toStdString(), form().value(field)}});
        }
        m_advanced.remove(gone);
    }
    m_bound = keys;
    m_items = std::move(items);
    // Last, because the records are built from both m_items and the form.
    refreshRecords();
}

OwnedTask<> TelegramTextsPage::load(LoadMode mode)
{
    const BotSection texts = section(QStringLiteral("texts"));
    ApiClient& api = session().api();
    // The form runs the request and checks the shape; the items reach the page only through
    // applyItems, as they do after a save.
    co_await form().load(
        mode, [texts, &api] { return texts.get(api); }, texts.listShape(), [](const Json& record) { return bot_value::objects(record); },
        [this](Json&& items) { applyItems(std::move(items)); });
}

EditSession::Save TelegramTextsPage::saveRequest()
{
    const BotSection textsSection = section(QStringLiteral("texts"));
    ApiClient& api = session().api();
    // m_items is read when the request is made, not when the save is prepared, so the body follows
    // the items listed at that moment.
    return {.request = [this, textsSection, &api](const Json& values) { return textsSection.put(api, texts::bodyOf(m_items, values)); },
            // The answer's values; its list follows in saved().
            .stored = [textsSection](const Json& answer) {
                // Without a list in the answer there are no stored values to report, hence the
                // empty object.
                const std::optional<Json> listed = textsSection.storedList(answer);
                return listed ? texts::valuesOf(*listed) : Json::object();
            },
            .successText = savedText()};
}

} // namespace orvanta::bots
