#include "Global.h"

#include "environment.h"
#include "guard.h"
#include "ini.h"

TGlobal* GlobalSettings = nullptr;

namespace {

const QString kReadSection = QStringLiteral("judge");
const QString kWriteSection = QStringLiteral("Judge");

struct Setting
{
    const char* key;
    QString TGlobal::*field;
    const char* defaultValue;
};

// The keys in file order, the order of every read and every write.
const Setting kSettings[] = {
    {"str_zg", &TGlobal::str_zg, ""},     {"str_kj", &TGlobal::str_kj, ""},
    {"str_skr", &TGlobal::str_skr, ""},   {"str_bt", &TGlobal::str_bt, ""},
    {"str_qy", &TGlobal::str_qy, ""},     {"strdyf", &TGlobal::strdyf, "N"},
    {"strdyfs1", &TGlobal::strdyfs1, "Y"}, {"strdyfs2", &TGlobal::strdyfs2, "N"},
    {"kjy", &TGlobal::kjy, ""},           {"jzy", &TGlobal::jzy, ""},
    {"cny", &TGlobal::cny, ""},           {"jsry", &TGlobal::jsry, ""},
    {"strdjbt", &TGlobal::strdjbt, "填写单据标题"},
    {"ss_czy", &TGlobal::ss_czy, "005"},  {"ss_dy", &TGlobal::ss_dy, "是"},
};

}

TGlobal::TGlobal()
{
    IniFileName = SettingsFileName(environment::programFolder(), environment::executableName());
    IniFile(IniFileName).removeStaleTemporaryFiles();
    LoadSettings();
}

TGlobal::~TGlobal()
{
    guarded([this] { SaveSettings(); });
}

QString TGlobal::SettingsFileName(const QString& folder, const QString& executableName)
{
    QString name = executableName;
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return folder + name + QStringLiteral(".ini");
}

void TGlobal::LoadSettings()
{
    const IniFile ini(IniFileName);
    for (const Setting& setting : kSettings)
        this->*setting.field = ini.readString(kReadSection, QLatin1String(setting.key), QString::fromUtf8(setting.defaultValue));
}

void TGlobal::SaveSettings()
{
    QList<IniFile::KeyValue> values;
    for (const Setting& setting : kSettings)
        values.append({QLatin1String(setting.key), this->*setting.field});
    IniFile(IniFileName).writeStrings(kWriteSection, values);
}
