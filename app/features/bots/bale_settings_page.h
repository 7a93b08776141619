#pragma once

#include "core/widgets/app_page.h"

#include <QHash>
#include <QString>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvanta {
class EditSession;
class SessionState;
} // namespace orvanta

namespace orvanta::bots {

// Where the Bale bot takes each settings section from: the Telegram bot's
// ("shared") or its own. A shareable section is switched here, copied from
// Telegram and, once it is Bale's own, opened in its editor; Safir and the
// channel lock are always Bale's own. Coming back from an editor reads the
// modes again (a save there makes its section Bale's own).
class BaleSettingsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaleSettingsPage)

public:
    explicit BaleSettingsPage(SessionState& session);
    ~BaleSettingsPage() override;

    // "own" or "shared"; a section not read is shared.
    QString modeOf(const QString& key) const;
    QCheckBox* shareSwitch(const QString& key) const;
    QPushButton* copyButton(const QString& key) const;
    QPushButton* editButton(const QString& key) const;
    QPushButton* storeInfoTile() const { return m_storeInfo; }

    void setShared(const QString& key, bool shared);
    void copyFromTelegram(const QString& key);
    void openEditor(const QString& key);

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    struct Card
    {
        QCheckBox* share = nullptr;
        QLabel* shareTitle = nullptr;
        QLabel* shareLine = nullptr;
        QWidget* ownRow = nullptr;
        QPushButton* copy = nullptr;
        QPushButton* edit = nullptr;
    };

    QWidget* buildContent();
    QWidget* sectionCard(const QString& key, const QString& icon, const QString& title, const QString& subtitle, bool shareable,
                         QWidget* parent);
    OwnedTask<> visitEditor(QString key);
    void takeMode(const QString& key, const Json& answer);

    SessionState& m_session;
    QHash<QString, QString> m_modes;
    QHash<QString, Card> m_cards;
    QPushButton* m_storeInfo = nullptr;
};

// A Bale section without an editor of its own, as JSON: shown read-only
// while the section follows Telegram, saved as Bale's own otherwise.
class BaleGenericSectionPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaleGenericSectionPage)

public:
    BaleGenericSectionPage(SessionState& session, QString sectionKey);
    ~BaleGenericSectionPage() override;

    QPlainTextEdit* jsonField() const { return m_json; }
    QPushButton* saveButton() const { return m_save; }
    QString mode() const { return m_mode; }
    void save();

    // A section value written for the field: two spaces of indent, keys in
    // their order.
    static QString written(const Json& value);

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    void refreshEnabled();

    SessionState& m_session;
    QString m_key;
    QString m_mode = QStringLiteral("shared");
    EditSession* m_form;
    QLabel* m_modeLine;
    QPlainTextEdit* m_json;
    QPushButton* m_save;
};

} // namespace orvanta::bots
