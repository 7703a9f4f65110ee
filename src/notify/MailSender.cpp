#include "notify/MailSender.h"

#include "common/CurlInit.h"
#include "notify/MailAddresses.h"

#include <QDateTime>

#include <curl/curl.h>

#include <memory>

namespace {

constexpr long NetworkTimeOutSeconds = 60;
// The mechanisms allowed, of which libcurl takes the strongest the server offers.
constexpr char AllowedMechanisms[] = "AUTH=CRAM-MD5;AUTH=PLAIN;AUTH=LOGIN";
// Bytes of UTF-8 per encoded word, so that a word stays within 75 characters.
constexpr qsizetype EncodedWordBytes = 45;

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using CurlMime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;

CurlList MakeList(const QList<QByteArray>& lines)
{
    CurlList list(nullptr, curl_slist_free_all);
    for (const QByteArray& line : lines) {
        curl_slist* grown = curl_slist_append(list.get(), line.constData());
        if (!grown)
            return CurlList(nullptr, curl_slist_free_all);
        list.release();
        list.reset(grown);
    }
    return list;
}

// Header text as it is when it is printable ASCII, else as UTF-8 encoded words on folded
// lines; either way nothing in it can end the header.
QByteArray EncodeHeaderText(const QString& text)
{
    const bool printable = std::all_of(text.begin(), text.end(),
        [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    if (printable)
        return text.toLatin1();

    QList<QByteArray> words { QByteArray() };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        if (words.last().size() + character.size() > EncodedWordBytes)
            words.append(QByteArray());
        words.last() += character;
        i += length;
    }
    for (QByteArray& word : words)
        word = "=?UTF-8?B?" + word.toBase64() + "?=";
    return words.join("\r\n ");
}

// One multipart/alternative part holding the quoted-printable text part, or the HTML part
// when there is no text.
CurlMime BuildBody(CURL* curl, const MailMessage& message)
{
    CurlMime mime(curl_mime_init(curl), curl_mime_free);
    CurlMime alternative(curl_mime_init(curl), curl_mime_free);
    if (!mime || !alternative)
        return CurlMime(nullptr, curl_mime_free);

    const bool plain = !message.TextBody.isEmpty();
    const QByteArray content = (plain ? message.TextBody : message.HtmlBody).toUtf8();
    CurlList bodyHeaders = MakeList({ "Content-Disposition: inline",
        plain ? "Content-Description: Message text" : "Content-Description: HTML text" });
    CurlList containerHeaders = MakeList({ "Content-Description: Multipart message" });
    curl_mimepart* body = curl_mime_addpart(alternative.get());
    curl_mimepart* container = curl_mime_addpart(mime.get());
    if (!body || !container || !bodyHeaders || !containerHeaders
        || curl_mime_data(body, content.constData(), size_t(content.size())) != CURLE_OK
        || curl_mime_type(body, plain ? "text/plain; charset=UTF-8" : "text/html; charset=UTF-8")
            != CURLE_OK
        || curl_mime_encoder(body, "quoted-printable") != CURLE_OK
        || curl_mime_headers(body, bodyHeaders.release(), 1) != CURLE_OK
        || curl_mime_subparts(container, alternative.release()) != CURLE_OK
        || curl_mime_type(container, "multipart/alternative") != CURLE_OK
        || curl_mime_headers(container, containerHeaders.release(), 1) != CURLE_OK) {
        return CurlMime(nullptr, curl_mime_free);
    }
    return mime;
}

CurlUrl BuildUrl(const MailServerAddress& server)
{
    // Host and port go in as parts, so that nothing in the setting can change the scheme
    // or add a path.
    CurlUrl url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_HOST, server.Host.toUtf8().constData(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(server.Port).constData(), 0)
            != CURLUE_OK) {
        return CurlUrl(nullptr, curl_url_cleanup);
    }
    return url;
}

CURLcode Transfer(const MailServerAddress& server, const SmtpAccount& account,
    const MailMessage& message, const QStringList& recipients, bool authenticate)
{
    EnsureCurlInitialised();
    CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return CURLE_FAILED_INIT;
    const CurlUrl url = BuildUrl(server);
    QList<QByteArray> addresses;
    for (const QString& recipient : recipients)
        addresses.append(recipient.toUtf8());
    const CurlList recipientList = MakeList(addresses);
    const CurlList headers = MakeList({
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + message.From.toUtf8(),
        "To: " + message.To.toUtf8(),
        "Subject: " + EncodeHeaderText(message.Subject),
    });
    const CurlMime body = BuildBody(curl.get(), message);
    if (!url || !recipientList || !headers || !body)
        return CURLE_OUT_OF_MEMORY;

    CURLcode code = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = curl_easy_setopt(curl.get(), option, value);
    };
    const QByteArray sender = '<' + ExtractMailAddress(message.From).toUtf8() + '>';
    set(CURLOPT_CURLU, url.get());
    set(CURLOPT_PROTOCOLS_STR, "smtp");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT, NetworkTimeOutSeconds);
    set(CURLOPT_SERVER_RESPONSE_TIMEOUT, NetworkTimeOutSeconds);
    // The message data has no reply to wait for: a transfer that stalls for as long fails.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, NetworkTimeOutSeconds);
    // STARTTLS when offered; once begun, a handshake or certificate check that fails ends
    // the transfer, it never goes on in clear.
    set(CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = account.CaFile.toLocal8Bit();
    if (!caFile.isEmpty())
        set(CURLOPT_CAINFO, caFile.constData());
    const QByteArray login = account.Login.toUtf8();
    const QByteArray password = account.Password.toUtf8();
    if (authenticate) {
        set(CURLOPT_USERNAME, login.constData());
        set(CURLOPT_PASSWORD, password.constData());
        set(CURLOPT_LOGIN_OPTIONS, AllowedMechanisms);
    }
    set(CURLOPT_MAIL_FROM, sender.constData());
    set(CURLOPT_MAIL_RCPT, recipientList.get());
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_MIMEPOST, body.get());
    if (code != CURLE_OK)
        return code;
    return curl_easy_perform(curl.get());
}

} // namespace

bool SendMailMessage(const SmtpAccount& account, const MailMessage& message)
{
    const std::optional<MailServerAddress> server = SplitMailServer(account.Server);
    const QStringList recipients = SplitMailAddresses(message.To);
    if (!server || recipients.isEmpty())
        return false;

    const bool hasLogin = !account.Login.isEmpty() || !account.Password.isEmpty();
    CURLcode result = Transfer(*server, account, message, recipients, hasLogin);
    // A refused login does not end the attempt: without it, the server decides on the
    // sender and the recipients.
    if (result == CURLE_LOGIN_DENIED && hasLogin)
        result = Transfer(*server, account, message, recipients, false);
    return result == CURLE_OK;
}
