#pragma once

#include "ShortCutText.h"

#include <QAction>
#include <QList>
#include <QString>
#include <functional>

class TIniStore;

/**
 * A command of a window: QAction plus what the program's shortcut editor, help and idle-time
 * enabling need. The object name is the action's name ("FileNew"); shortcuts are stored under
 * that name followed by "Item".
 */
class TAction : public QAction {
    Q_OBJECT
public:
    TAction(const QString& name, QObject* parent);

    /** The category the shortcut editor groups the action under ("ファイル", ..., "<その他>"). */
    QString Category;
    /** Index into the tool-button images; -1 for none. */
    int ImageIndex = -1;
    int HelpContext = 0;
    int Tag = 0;

    /** The hint as the design writes it: "tool tip|status text", or one part serving as both. */
    QString Hint() const { return mHint; }
    void SetHint(const QString& hint);

    /** The command; runs through the guard, after the list's own pre-handler. Empty does nothing. */
    std::function<void()> OnExecute;
    /** Idle-time enabling: sets enabled, checked or visible from the program's state. */
    std::function<void()> OnUpdate;

    TShortCut ShortCut() const { return KeySequenceToShortCut(shortcut()); }
    void SetShortCut(TShortCut shortCut) { setShortcut(ShortCutToKeySequence(shortCut)); }
    QString ShortCutText() const { return ShortCutToText(ShortCut()); }

private:
    QString mHint;
};

/**
 * An ordered list of actions. Every action run passes OnExecute first (true: handled, the
 * action's own handler is skipped); both run inside RunGuarded, so nothing escapes to Qt.
 */
class TActionList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /** Makes an action owned by this list and appends it. */
    TAction* Add(const QString& name);
    /** The action of that name (exact), or null. */
    TAction* Find(const QString& name) const;
    const QList<TAction*>& Actions() const { return mActions; }

    std::function<bool(TAction* action)> OnExecute;

    /** Runs every action's OnUpdate, each through the guard. */
    void UpdateAll();

    /**
     * Shortcuts from a settings section, one key per action: its name + "Item", the value a
     * stored shortcut text ("" = none). An action whose key is missing keeps its shortcut, so the
     * designed ones hold at the first start.
     */
    void LoadShortCuts(const TIniStore& store, const QString& section);
    /** Writes every action's shortcut text under its key. */
    void SaveShortCuts(TIniStore& store, const QString& section) const;

private:
    void Execute(TAction* action);

    QList<TAction*> mActions; // owned through the QObject parent
};

/**
 * Shortcuts of any actions from a settings section, as TActionList::LoadShortCuts: one key per
 * action, its object name + "Item"; a missing key keeps the action's shortcut.
 */
void LoadActionShortCuts(const TIniStore& store, const QString& section, const QList<QAction*>& actions);
/** Writes every action's shortcut text under its key. */
void SaveActionShortCuts(TIniStore& store, const QString& section, const QList<QAction*>& actions);
