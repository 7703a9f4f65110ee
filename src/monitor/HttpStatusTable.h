#pragma once

#include <QString>

#include <optional>

// How an HTTP status code counts: the outcome, the start of the result text ("OK",
// "Error", "Fail") and the reason text after "HTTP/1.1 " and the code.
struct HttpStatusVerdict {
    int Outcome;
    QString ResultWord;
    QString Text;
};

// Nothing for a code the table does not list; such an answer leaves the check without a
// verdict.
std::optional<HttpStatusVerdict> LookUpHttpStatus(long code);
