/*
 * Loads and saves the program's settings in the INI file named after the executable, through one
 * table that binds each key to a TGlobal field, a default and a rule for bytes that form no GBK
 * character. Loading reads every key from section "judge"; saving writes all of them to "Judge",
 * and both walk the table in order, so the file keeps that order of keys.
 */
#include "Global.h"

#include "FileReplacement.h"
#include "environment.h"
#include "gbk.h"
#include "guard.h"
#include "ini.h"

TGlobal* GlobalSettings = nullptr;

namespace {

const QString kReadSection = QStringLiteral("judge");
const QString kWriteSection = QStringLiteral("Judge");

// Keys that are only carried along keep their bytes even where they form no GBK character; shown
// keys read such bytes as U+FFFD.
constexpr auto kCarried = gbk::InvalidBytes::Keep;
constexpr auto kShown = gbk::InvalidBytes::Replace;

struct Setting
{
    const char* key;
    // A pointer to a member, applied to this object with ->* when loading and saving.
    QString TGlobal::*field;
    const char* defaultValue;
    gbk::InvalidBytes invalidBytes;
};

// The keys in file order, the order of every read and every write.
const Setting kSettings[] = {
    {"str_zg", &TGlobal::str_zg, "", kCarried},       {"str_kj", &TGlobal::str_kj, "", kCarried},
    {"str_skr", &TGlobal::str_skr, "", kCarried},     {"str_bt", &TGlobal::str_bt, "", kCarried},
    {"str_qy", &TGlobal::str_qy, "", kCarried},       {"strdyf", &TGlobal::strdyf, "N", kCarried},
    {"strdyfs1", &TGlobal::strdyfs1, "Y", kCarried},  {"strdyfs2", &TGlobal::strdyfs2, "N", kCarried},
    {"kjy", &TGlobal::kjy, "", kShown},               {"jzy", &TGlobal::jzy, "", kShown},
    {"cny", &TGlobal::cny, "", kShown},               {"jsry", &TGlobal::jsry, "", kShown},
    {"strdjbt", &TGlobal::strdjbt, "填写单据标题", kShown},
    {"ss_czy", &TGlobal::ss_czy, "005", kShown},      {"ss_dy", &TGlobal::ss_dy, "是", kShown},
};

}

TGlobal::TGlobal()
{
    // The file name comes first, then the removal of leftovers from interrupted replacements, then
    // the load, which needs both.
    IniFileName = SettingsFileName(environment::programFolder(), environment::executableName());
    FileReplacement::removeStaleTemporaries(IniFileName);
    LoadSettings();
}

TGlobal::~TGlobal()
{
    // guarded catches an error from the final save, so no exception leaves the destructor.
    guarded([this] { SaveSettings(); });
}

QString TGlobal::SettingsFileName(const QString& folder, const QString& executableName)
{
    QString name = executableName;
    // The suffix match ignores case: "APP.EXE" gives "APP.ini", and "tool" gives "tool.ini".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return folder + name + QStringLiteral(".ini");
}

void TGlobal::LoadSettings()
{
    const IniFile ini(IniFileName);
    for (const Setting& setting : kSettings)
        this->*setting.field = ini.readString(kReadSection, QLatin1String(setting.key),
                                              QString::fromUtf8(setting.defaultValue), setting.invalidBytes);
}

void TGlobal::SaveSettings()
{
    QList<IniFile::KeyValue> values;
    for (const Setting& setting : kSettings)
        values.append({QLatin1String(setting.key), this->*setting.field});
    // All keys go to the file in one writeStrings call.
    IniFile(IniFileName).writeStrings(kWriteSection, values);
}
