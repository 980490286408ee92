#pragma once
// A scrambled ZIP file opened in place for libzip: bytes are read from the file as libzip asks for them and
// unscrambled on the way, so only the directory and the entries read are ever in memory. Entry data can be
// read raw (compressed and still scrambled) for the caller to unscramble where it likes.
#include <QByteArray>
#include <QString>

#include <memory>

typedef struct zip zip_t;

namespace search {

class ScrambledZipFile {
public:
    // nullptr when the file cannot be opened, is empty or is no readable ZIP archive.
    static std::unique_ptr<ScrambledZipFile> open(const QString& path);
    ~ScrambledZipFile();
    ScrambledZipFile(const ScrambledZipFile&) = delete;
    ScrambledZipFile& operator=(const ScrambledZipFile&) = delete;

    zip_t* archive() const { return m_archive; }
    qint64 fileSize() const;
    // Reads after this hand the file's bytes over as they are, not unscrambled.
    void readScrambled(bool scrambled);

    struct Source;

private:
    ScrambledZipFile() = default;

    std::unique_ptr<Source> m_source;
    zip_t* m_archive = nullptr;
};

} // namespace search
