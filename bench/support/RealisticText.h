#pragma once
// Generated note text for benchmarks: mixed Chinese and Latin words with Zipf-like frequencies, sentences
// and line breaks, so that deflate compresses it about 2:1 as real notes do. Deterministic for a seed.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <random>
#include <vector>

namespace bench {

class RealisticText {
public:
    explicit RealisticText(quint64 seed = 1) : rng_(seed)
    {
        std::mt19937_64 vocab(0x5eed);
        std::uniform_int_distribution<int> han(0x4E00, 0x4E00 + 6000);
        std::uniform_int_distribution<int> letter('a', 'z');
        for (int i = 0; i < kWords; ++i) {
            QString w;
            if (i % 4 == 3) { // one word in four is Latin
                const int n = 3 + int(vocab() % 7);
                for (int k = 0; k < n; ++k)
                    w += QChar(letter(vocab));
                w += QLatin1Char(' ');
            } else {
                const int n = 1 + int(vocab() % 3);
                for (int k = 0; k < n; ++k)
                    w += QChar(han(vocab));
            }
            words_.push_back(w);
        }
        double total = 0;
        for (int i = 0; i < kWords; ++i)
            cumulative_.push_back(total += 1.0 / std::pow(i + 1.0, 0.95));
    }

    // About `utf8Bytes` bytes of UTF-8 text ending with CR LF.
    QByteArray utf8(int utf8Bytes) { return text(utf8Bytes).toUtf8(); }

    QString text(int utf8Bytes)
    {
        QString out;
        int bytes = 0;
        int inSentence = 0;
        std::uniform_real_distribution<double> pick(0, cumulative_.back());
        while (bytes < utf8Bytes) {
            const auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), pick(rng_));
            const QString& w = words_[size_t(it - cumulative_.begin())];
            out += w;
            bytes += w.at(0).unicode() < 0x80 ? int(w.size()) : int(w.size()) * 3;
            if (++inSentence > 8 + int(rng_() % 12)) {
                out += rng_() % 5 ? QStringLiteral("。") : QStringLiteral("\r\n");
                bytes += 3;
                inSentence = 0;
            }
        }
        return out + QStringLiteral("\r\n");
    }

    // A note page of paragraphs of this text, about `bytes` bytes of UTF-8.
    QByteArray notePage(int bytes)
    {
        QByteArray page = "<HTML><HEAD><META content=\"text/html; charset=utf-8\"></HEAD><BODY style=\"margin-left:20px\">";
        while (page.size() < bytes)
            page += "<P>" + text(400).trimmed().toHtmlEscaped().toUtf8() + "</P>\r\n";
        return page + "</BODY></HTML>";
    }

    // A short title of Chinese and Latin words.
    QString title() { return text(24).trimmed(); }

private:
    static constexpr int kWords = 20000;
    std::mt19937_64 rng_;
    std::vector<QString> words_;
    std::vector<double> cumulative_;
};

} // namespace bench
