#pragma once

#include <QString>

// The settings object: fifteen texts kept in the INI file beside the executable, read once when it
// is made; every save writes all fifteen keys again, and so does its end.
class TGlobal
{
public:
    // Works out the file name, removes what killed writes of the file left and reads the settings.
    // Raises fileInUseError where another program holds the file's lock beyond the wait.
    TGlobal();
    ~TGlobal();  // writes the settings; an error shows in the default error box

    TGlobal(const TGlobal&) = delete;
    TGlobal& operator=(const TGlobal&) = delete;

    void LoadSettings();
    // Writes all fifteen keys in order into section "Judge", with one replacement of the file.
    // Raises EInOutError "Unable to write to <file>" and the reason when it cannot be written, and
    // fileInUseError where another program holds its lock beyond the wait; the file then stays as
    // it was (see FileReplacement for a write in place that fails after it began).
    void SaveSettings();

    // The settings file of an executable: its name without a trailing ".exe", plus ".ini",
    // in the given folder (ending in "/").
    static QString SettingsFileName(const QString& folder, const QString& executableName);

    QString IniFileName;

    // Carried along: read, kept and written back byte for byte.
    QString str_zg, str_kj, str_skr, str_bt, str_qy;
    QString strdyf, strdyfs1, strdyfs2;
    QString kjy;     // default 会计 of a new form
    QString jzy;     // default 记帐 of a new form
    QString cny;     // default 出纳 of a new form
    QString jsry;    // default 收款人 of a new form
    QString strdjbt; // receipt title printed on every form
    QString ss_czy;  // code of the operator who last logged in
    QString ss_dy;   // print on save: "是" or "否"
};

// The settings of the running program.
extern TGlobal* GlobalSettings;
