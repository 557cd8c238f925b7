#include "Envdata.h"

#include "inistore.h"

#include <QDialog>
#include <QToolBar>
#include <QVariant>
#include <QWidget>

namespace {

const char* const BorderProperty = "mtFormBorder";

Qt::WindowStates StateFromNumber(int state)
{
    switch (state) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

} // namespace

void SetFormBorder(QWidget* form, TFormBorder border)
{
    form->setProperty(BorderProperty, static_cast<int>(border));
}

TFormBorder FormBorderOf(const QWidget* form)
{
    const QVariant declared = form->property(BorderProperty);
    if (declared.isValid()) return static_cast<TFormBorder>(declared.toInt());
    const bool fixedSize = form->minimumSize() == form->maximumSize();
    if (fixedSize && qobject_cast<const QDialog*>(form)) return TFormBorder::Dialog;
    if (fixedSize || form->windowType() == Qt::Tool) return TFormBorder::Other;
    return TFormBorder::Sizeable;
}

void TEnvData::LoadFormPos(const QString& section, QWidget* form, int left, int top, int width, int height)
{
    const TIniStore& ini = *IniStore;
    const TFormBorder border = FormBorderOf(form);
    form->move(ini.ReadInteger(section, QStringLiteral("WinLeft"), left), form->y());
    form->move(form->x(), ini.ReadInteger(section, QStringLiteral("WinTop"), top));
    if (height > 0 && width > 0 && border != TFormBorder::Dialog) {
        int w = ini.ReadInteger(section, QStringLiteral("WinWidth"), width);
        int h = ini.ReadInteger(section, QStringLiteral("WinHeight"), height);
        if (w < 1) w = width;
        if (h < 1) h = height;
        form->resize(w, h);
    }
    if (border == TFormBorder::Sizeable)
        form->setWindowState(StateFromNumber(ini.ReadInteger(section, QStringLiteral("WinState"), 0) & 0xFF));
}

void TEnvData::SaveFormPos(const QString& section, QWidget* form)
{
    TIniStore& ini = *IniStore;
    const TFormBorder border = FormBorderOf(form);
    QRect bounds(form->pos(), form->size());
    if (border == TFormBorder::Sizeable) {
        const Qt::WindowStates state = form->windowState();
        // A maximised main window without title bar is a full-screen one (HideTitleMenu).
        const bool maximized = state.testFlag(Qt::WindowMaximized) || state.testFlag(Qt::WindowFullScreen);
        // The bounds written are the normal ones, whatever state the window is in now.
        if ((maximized || state.testFlag(Qt::WindowMinimized)) && form->normalGeometry().isValid())
            bounds = form->normalGeometry();
        ini.WriteInteger(section, QStringLiteral("WinState"), maximized ? 2 : 0);
        form->setWindowState(state & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    }
    ini.WriteInteger(section, QStringLiteral("WinLeft"), bounds.x());
    ini.WriteInteger(section, QStringLiteral("WinTop"), bounds.y());
    if (border != TFormBorder::Dialog) {
        ini.WriteInteger(section, QStringLiteral("WinWidth"), bounds.width());
        ini.WriteInteger(section, QStringLiteral("WinHeight"), bounds.height());
    }
}

void TEnvData::LoadToolBar(const QString& section, QToolBar* toolBar)
{
    const TIniStore& ini = *IniStore;
    if (ini.ReadBool(section, QStringLiteral("Floating"), false)) {
        const int l = ini.ReadInteger(section, QStringLiteral("FltLeft"), 100);
        const int t = ini.ReadInteger(section, QStringLiteral("FltTop"), 100);
        const int r = ini.ReadInteger(section, QStringLiteral("FltRight"), 200);
        const int b = ini.ReadInteger(section, QStringLiteral("FltBottom"), 200);
        // A tool bar that is a window of its own is a floating one (QToolBar::isFloating).
        toolBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        toolBar->setGeometry(l, t, r - l, b - t);
    } else {
        toolBar->move(toolBar->x(), ini.ReadInteger(section, QStringLiteral("DockTop"), toolBar->y()));
        toolBar->move(ini.ReadInteger(section, QStringLiteral("DockLeft"), toolBar->x()), toolBar->y());
    }
    toolBar->setVisible(ini.ReadBool(section, QStringLiteral("Visible"), true));
}

void TEnvData::SaveToolBar(const QString& section, QToolBar* toolBar)
{
    TIniStore& ini = *IniStore;
    const bool floating = toolBar->isFloating();
    ini.WriteBool(section, QStringLiteral("Visible"), !toolBar->isHidden());
    ini.WriteBool(section, QStringLiteral("Floating"), floating);
    if (floating) {
        const QRect r = toolBar->geometry();
        ini.WriteInteger(section, QStringLiteral("FltLeft"), r.x());
        ini.WriteInteger(section, QStringLiteral("FltTop"), r.y());
        ini.WriteInteger(section, QStringLiteral("FltRight"), r.x() + r.width());
        ini.WriteInteger(section, QStringLiteral("FltBottom"), r.y() + r.height());
    } else {
        ini.WriteInteger(section, QStringLiteral("DockTop"), toolBar->y());
        ini.WriteInteger(section, QStringLiteral("DockLeft"), toolBar->x());
    }
}
