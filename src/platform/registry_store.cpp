/*
 * Keeps typed registry values in a JSON file shaped as hives, each an array of keys, each key with
 * an array of named values. A read loads and validates the whole document, then finds the key and
 * the value by their folded names. A write does the same under a lock file, edits copies of the
 * nested arrays and objects, puts them back from the inside out and replaces the file. No document
 * is cached between calls, so the file is the only shared state.
 */
#include "registry_store.h"

#include "errors.h"
#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <utility>

namespace dendrix::platform {

namespace {

const char kFormat[] = "Dendrix registry";
const int kVersion = 1;
// In milliseconds; a write blocks its caller for up to 5 seconds while another holder keeps the
// lock.
const int kLockTimeoutMs = 5000;

QString HiveName(Hive hive)
{
    return hive == Hive::ClassesRoot ? QStringLiteral("HKEY_CLASSES_ROOT")
                                     : QStringLiteral("HKEY_CURRENT_USER");
}

// Read in both directions, by TypeName when writing and by TypeFromName when reading. The names
// are part of the file format: after renaming one, values already stored under the old name would
// read as None.
const std::pair<ValueType, const char*> kTypeNames[] = {
    {ValueType::String, "REG_SZ"},
    {ValueType::ExpandString, "REG_EXPAND_SZ"},
    {ValueType::MultiString, "REG_MULTI_SZ"},
    {ValueType::Dword, "REG_DWORD"},
    {ValueType::Qword, "REG_QWORD"},
    {ValueType::Binary, "REG_BINARY"},
    {ValueType::None, "REG_NONE"},
};

QString TypeName(ValueType type)
{
    for (const auto& [t, name] : kTypeNames) {
        if (t == type) return QString::fromLatin1(name);
    }
    return QStringLiteral("REG_NONE");
}

// A type this version does not know is kept in the file as it is and reads as a non-string.
ValueType TypeFromName(const QString& name)
{
    for (const auto& [t, n] : kTypeNames) {
        if (name == QLatin1String(n)) return t;
    }
    return ValueType::None;
}

// Texts are bytes: valid UTF-8 is stored readably, anything else as base64, so every byte
// string round-trips.
QJsonValue EncodeText(const std::string& text)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    const QString decoded = QString::fromUtf8(bytes);
    // A byte string that is not UTF-8 changes in the round trip and falls through to the object
    // form: the single byte FF is stored as {"base64": "/w=="}.
    if (decoded.toUtf8() == bytes) return decoded;
    return QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(bytes.toBase64())}};
}

// Reverses EncodeText and returns false for any other shape, leaving *text untouched. The
// validators call it just for the result; later callers ignore the result because the document has
// already passed them.
bool DecodeText(const QJsonValue& value, std::string* text)
{
    if (value.isString()) {
        *text = value.toString().toUtf8().toStdString();
        return true;
    }
    const QJsonObject object = value.toObject();
    if (!value.isObject() || object.size() != 1 || !object.value(QStringLiteral("base64")).isString())
        return false;
    // Without the abort flag Qt skips invalid characters and would return altered data instead of
    // an error.
    const auto decoded =
        QByteArray::fromBase64Encoding(object.value(QStringLiteral("base64")).toString().toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    *text = decoded.decoded.toStdString();
    return true;
}

bool ValidValue(const QJsonValue& entry)
{
    // toObject gives an empty object for any other kind of value, so the lookups below are
    // harmless even before isObject is tested.
    const QJsonObject value = entry.toObject();
    std::string ignored;
    // The type has to be a string but not a known one, so that an unfamiliar type does not make
    // the whole store unusable.
    return entry.isObject() && DecodeText(value.value(QStringLiteral("name")), &ignored) &&
           value.value(QStringLiteral("type")).isString() &&
           DecodeText(value.value(QStringLiteral("data")), &ignored);
}

bool ValidKey(const QJsonValue& entry)
{
    const QJsonObject key = entry.toObject();
    std::string ignored;
    if (!entry.isObject() || !DecodeText(key.value(QStringLiteral("key")), &ignored) ||
        !key.value(QStringLiteral("values")).isArray())
        return false;
    for (const QJsonValue& value : key.value(QStringLiteral("values")).toArray()) {
        if (!ValidValue(value)) return false;
    }
    return true;
}

// The whole document is checked before anything is used, so that a damaged file is never
// partly trusted nor rewritten.
bool ValidDocument(const QJsonObject& root)
{
    // A missing or non-integer version becomes -1 and so never equals kVersion. A file marked
    // version 2 is likewise refused, which keeps setValue from rewriting a format it does not
    // know.
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat) ||
        root.value(QStringLiteral("version")).toInt(-1) != kVersion ||
        !root.value(QStringLiteral("hives")).isObject())
        return false;
    const QJsonObject hives = root.value(QStringLiteral("hives")).toObject();
    // Hive names are not checked, only that each holds an array of valid keys; setValue carries
    // hives it does not touch over unchanged.
    for (auto it = hives.begin(); it != hives.end(); ++it) {
        if (!it.value().isArray()) return false;
        for (const QJsonValue& key : it.value().toArray()) {
            if (!ValidKey(key)) return false;
        }
    }
    return true;
}

// Both failures read as empty, but they differ for a write: Missing starts a new document, while
// Unusable stops it.
enum class Load { Missing, Loaded, Unusable };

Load LoadDocument(const QString& path, QJsonObject* root)
{
    QFile file(path);
    const QFileInfo info(path);
    // A link to nothing holds nothing to keep: the write then says why it cannot be made.
    if (info.isSymLink() ? !QFileInfo::exists(info.canonicalFilePath()) : !info.exists()) return Load::Missing;
    // A folder at this path, a file without read permission and, below, an empty file all count as
    // Unusable rather than Missing, so a write will not replace them.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return Load::Unusable;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() || !ValidDocument(document.object()))
        return Load::Unusable;
    *root = document.object();
    return Load::Loaded;
}

/// FailedToSetData with the reason, which names the store: the value's name alone does not
/// tell the user what to mend.
Error StoreFailure(const std::string& name, const QString& path, const char* reason)
{
    return Error(FailedToSetData(name).what() + std::string(": the registry store ") +
                 QFile::encodeName(path).toStdString() + " " + reason);
}

// Returns the index of the first entry whose `field` matches, or -1. The caller passes `folded`
// already folded; the stored text is folded here, so spellings that fold alike find the same
// entry.
int FindIndex(const QJsonArray& entries, const QString& field, const std::string& folded)
{
    for (int i = 0; i < entries.size(); ++i) {
        std::string text;
        DecodeText(entries.at(i).toObject().value(field), &text);
        if (Registry::Folded(text) == folded) return i;
    }
    return -1;
}

}  // namespace

RegistryStore::RegistryStore(QString filePath) : filePath_(std::move(filePath)) {}

QString RegistryStore::DefaultPath()
{
    const QString overridden = qEnvironmentVariable("DENDRIX_REGISTRY");
    if (!overridden.isEmpty()) return overridden;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset, empty or relative XDG_CONFIG_HOME is ignored: with "conf" the result is still
    // ~/.config/Dendrix/registry.json. DENDRIX_REGISTRY, by contrast, is taken as given, even when
    // relative.
    if (!QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Dendrix/registry.json");
}

std::optional<RegistryValue> RegistryStore::value(Hive hive, const std::string& key,
                                                  const std::string& name) const
{
    QJsonObject root;
    // Reading takes no lock: a write replaces the file as a whole, so a reader gets either the old
    // document or the new one.
    if (LoadDocument(filePath_, &root) != Load::Loaded) return std::nullopt;
    const QJsonArray keys = root.value(QStringLiteral("hives")).toObject().value(HiveName(hive)).toArray();
    const int keyIndex = FindIndex(keys, QStringLiteral("key"), Registry::Folded(key));
    if (keyIndex < 0) return std::nullopt;
    const QJsonArray values = keys.at(keyIndex).toObject().value(QStringLiteral("values")).toArray();
    const int valueIndex = FindIndex(values, QStringLiteral("name"), Registry::Folded(name));
    if (valueIndex < 0) return std::nullopt;
    const QJsonObject found = values.at(valueIndex).toObject();
    RegistryValue result;
    result.type = TypeFromName(found.value(QStringLiteral("type")).toString());
    DecodeText(found.value(QStringLiteral("data")), &result.data);
    return result;
}

std::optional<RegistryValue> RegistryStore::readValue(Hive hive, const std::string& key, const std::string& name)
{
    return value(hive, key, name);
}

void RegistryStore::writeValue(Hive hive, const std::string& key, const std::string& name,
                               const RegistryValue& value)
{
    setValue(hive, key, name, value);
}

void RegistryStore::setValue(Hive hive, const std::string& key, const std::string& name,
                             const RegistryValue& value)
{
    const QFileInfo info(filePath_);
    // The folder has to exist before the lock is tried, since the lock file is created beside the
    // store.
    if (!QDir().mkpath(info.absolutePath())) throw StoreFailure(name, filePath_, "cannot be created there");
    // Another instance may write at the same moment; without the lock one of the two
    // read-modify-write cycles would be lost.
    QLockFile lock(filePath_ + QStringLiteral(".lock"));
    // The lock is held until `lock` goes out of scope, so it covers the load, the edit and the
    // write, and is released on every throw too.
    if (!lock.tryLock(kLockTimeoutMs)) {
        throw StoreFailure(name, filePath_,
                           lock.error() == QLockFile::LockFailedError ? "is in use by another program"
                                                                       : "cannot be locked there");
    }

    // Loaded only once the lock is held; a copy read earlier could lack another instance's change
    // and would then overwrite it.
    QJsonObject root;
    switch (LoadDocument(filePath_, &root)) {
        case Load::Unusable:
            throw StoreFailure(name, filePath_, "cannot be read, so it is left as it is");
        case Load::Missing:
            root = {{QStringLiteral("format"), QLatin1String(kFormat)},
                    {QStringLiteral("version"), kVersion},
                    {QStringLiteral("hives"), QJsonObject()}};
            break;
        case Load::Loaded:
            break;
    }

    // Qt's JSON containers are values, so `hives`, `keys` and `values` are copies and editing them
    // does not change `root`. A hive not yet in the file gives an empty array here.
    QJsonObject hives = root.value(QStringLiteral("hives")).toObject();
    QJsonArray keys = hives.value(HiveName(hive)).toArray();
    int keyIndex = FindIndex(keys, QStringLiteral("key"), Registry::Folded(key));
    if (keyIndex < 0) {
        keys.append(
            QJsonObject{{QStringLiteral("key"), EncodeText(key)}, {QStringLiteral("values"), QJsonArray()}});
        // The new key is last: appended to two existing keys, it gets index 2.
        keyIndex = keys.size() - 1;
    }
    QJsonObject keyObject = keys.at(keyIndex).toObject();
    QJsonArray values = keyObject.value(QStringLiteral("values")).toArray();
    const int valueIndex = FindIndex(values, QStringLiteral("name"), Registry::Folded(name));
    // A value written again under another case keeps its first spelling, as a key does.
    const QJsonObject entry{
        {QStringLiteral("name"),
         valueIndex < 0 ? EncodeText(name) : values.at(valueIndex).toObject().value(QStringLiteral("name"))},
        {QStringLiteral("type"), TypeName(value.type)},
        {QStringLiteral("data"), EncodeText(value.data)}};
    if (valueIndex < 0) {
        values.append(entry);
    } else {
        // Replacing in place keeps the value's position and avoids a second entry with the same
        // folded name, which FindIndex would never reach.
        values.replace(valueIndex, entry);
    }
    // Each changed copy goes back into its parent, innermost first; leaving out one of these four
    // steps would lose the edit without an error.
    keyObject.insert(QStringLiteral("values"), values);
    keys.replace(keyIndex, keyObject);
    hives.insert(HiveName(hive), keys);
    root.insert(QStringLiteral("hives"), hives);

    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    try {
        // The view points into `bytes`, which therefore has to live until the call returns.
        WriteFileAtomic(QFile::encodeName(filePath_).toStdString(),
                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const Error&) {
        throw StoreFailure(name, filePath_, "cannot be created there");
    }
}

}  // namespace dendrix::platform
