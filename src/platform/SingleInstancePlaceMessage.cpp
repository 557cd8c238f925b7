// What the user is told when no place of the single-instance channel is safe, and what helps.

#include "SingleInstancePlace.h"

#include <QFile>
#include <QStringList>

namespace {

QString Shown(const QByteArray& path) { return QFile::decodeName(path); }

// When the system has no entry for the uid, the user is named by the number alone.
QString UserCalled(uid_t uid)
{
    const std::optional<TUserEntry> user = LookUpUser(uid);
    if (!user) return QStringLiteral("UID %1 のユーザー").arg(uid);
    return QStringLiteral("ユーザー「%1」（UID %2）").arg(user->Name).arg(uid);
}

/** The place as the user knows it: the variable it comes from, or the folder. */
QString PlaceLabel(const TPlaceCheck& check)
{
    // The place is named by the variable the user can set, not by a path.
    switch (check.Place) {
    case EPlace::Runtime: return QStringLiteral("実行時フォルダ（XDG_RUNTIME_DIR）");
    case EPlace::Temporary: return QStringLiteral("一時フォルダ（TMPDIR）の中のフォルダ");
    case EPlace::Cache: return QStringLiteral("キャッシュフォルダ（XDG_CACHE_HOME）の中のフォルダ");
    }
    // This is reached only for a value outside the enum's cases.
    return QString();
}

QString FaultReason(const TPlaceCheck& check)
{
    // Both texts are built before the switch, even for faults that use neither. The mask drops the
    // file-type bits, so a mode of 040755 shows as "755".
    const QString error = qt_error_string(check.Error);
    const QString mode = QString::number(check.Mode & 0777, 8);
    switch (check.Fault) {
    case EFolderFault::None: return QString();
    case EFolderFault::NotSet:
        // NotSet covers an unset variable (empty Path) and a value that is not absolute, which is
        // shown to the user.
        return check.Path.isEmpty() ? QStringLiteral("環境変数が設定されていません")
                                    : QStringLiteral("「%1」は絶対パスではありません").arg(Shown(check.Path));
    case EFolderFault::Missing:
        // The runtime folder is only looked for, while the other places are made by the program,
        // so for those the error is why making failed.
        return check.Place == EPlace::Runtime ? QStringLiteral("ありません（%1）").arg(error)
                                              : QStringLiteral("作れません（%1）").arg(error);
    case EFolderFault::Link: return QStringLiteral("シンボリックリンクです");
    case EFolderFault::NotAFolder: return QStringLiteral("フォルダではありません");
    case EFolderFault::OtherOwner: return QStringLiteral("%1のものです").arg(UserCalled(check.Owner));
    case EFolderFault::OpenToOthers:
        return QStringLiteral("アクセス権が %1 で、所有者だけが使える 700 ではありません").arg(mode);
    case EFolderFault::ParentOtherOwner:
        // For faults of the holding folder, Owner holds that folder's owner, not the place's.
        return QStringLiteral("それを入れるフォルダ「%1」が%2のものです").arg(Shown(check.Parent), UserCalled(check.Owner));
    case EFolderFault::ParentOpenToOthers:
        return QStringLiteral("それを入れるフォルダ「%1」（アクセス権 %2）には、ほかのユーザーも書き込めて、"
                              "スティッキービットがありません")
            .arg(Shown(check.Parent), mode);
    case EFolderFault::ParentOpenToGroup:
        return QStringLiteral("それを入れるフォルダ「%1」（アクセス権 %2）には、グループ「%3」のほかのユーザーも書き込めて、"
                              "スティッキービットがありません")
            .arg(Shown(check.Parent), mode, GroupName(check.Group));
    case EFolderFault::Unreachable: return QStringLiteral("調べられません（%1）").arg(error);
    case EFolderFault::NoDescriptorPath:
        return QStringLiteral("/proc が使えず、パスが長すぎて中のソケットに届きません");
    }
    return QString();
}

} // namespace

QString NoSafePlaceMessage(const QList<TPlaceCheck>& passedOver)
{
    QStringList places;
    QStringList remedies;
    bool withoutProc = false;
    for (const TPlaceCheck& check : passedOver) {
        // A single place that failed for want of /proc is enough to add the advice on /proc and
        // short paths.
        withoutProc = withoutProc || check.Fault == EFolderFault::NoDescriptorPath;
        // The path is left out when it is empty, or when the NotSet reason already shows it.
        const QString where = check.Path.isEmpty() || check.Fault == EFolderFault::NotSet
                                  ? PlaceLabel(check)
                                  : QStringLiteral("%1「%2」").arg(PlaceLabel(check), Shown(check.Path));
        places.append(QStringLiteral("・%1: %2").arg(where, FaultReason(check)));
        // Asking the owner to delete the folder fits only the folders the program makes itself;
        // the runtime folder comes from the environment.
        if (check.Fault == EFolderFault::OtherOwner && check.Place != EPlace::Runtime)
            remedies.append(QStringLiteral("・%1に「%2」を消してもらう").arg(UserCalled(check.Owner), Shown(check.Path)));
    }
    // The advice on variables comes after the per-place advice, and the caller adds it only once.
    remedies.append(PlaceVariableRemedies(withoutProc));
    return QStringLiteral("起動中のMindtessel2を見つけるためのフォルダを置ける、安全な場所がないため、起動できません。"
                          "\n\n%1\n\n次のどれかをしてから、もう一度起動してください。\n%2")
        .arg(places.join(u'\n'), remedies.join(u'\n'));
}

QStringList PlaceVariableRemedies(bool withoutProc)
{
    // Without /proc a socket is reached by its folder's path, which a socket's address holds only when short.
    const QString shortPath = withoutProc ? QStringLiteral("パスの短い、") : QString();
    QStringList remedies;
    // Mounting /proc comes first, because with it the short-path condition no longer applies.
    if (withoutProc) remedies.append(QStringLiteral("・/proc をマウントする"));
    remedies.append(QStringLiteral("・環境変数 XDG_RUNTIME_DIR に、%1自分だけが使えるフォルダ（アクセス権 700）を設定する").arg(shortPath));
    remedies.append(QStringLiteral("・環境変数 TMPDIR に、%1ほかのユーザーが書き込めないフォルダを設定する").arg(shortPath));
    return remedies;
}
