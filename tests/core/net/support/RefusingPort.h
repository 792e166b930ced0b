#pragma once

#include <QUrl>

namespace corvane::test {

// A loopback port where a connection is refused at once, for as long as this object lives.
// A port freed by a closed server can be taken by any other test running meanwhile; this one
// stays bound (without address sharing, so nobody else can bind it) and never listens, so the
// kernel answers every connection with a reset: the same refusal, without the race or a wait.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>
    QUrl origin() const;

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace corvane::test
