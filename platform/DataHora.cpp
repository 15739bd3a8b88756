#include "platform/DataHora.h"

#include <cmath>
#include <ctime>
#include <sys/time.h>

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DiasDesdeEpoca(int y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void DataCivil(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

const long long DIAS_1899_A_1970 = 25569;  // 30/12/1899 to 01/01/1970
const double MS_POR_DIA = 86400000.0;

std::function<TDateTime()> g_relogio;

TDateTime RelogioDoSistema()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    time_t segundos = tv.tv_sec;
    localtime_r(&segundos, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(tv.tv_usec / 1000)});
}

void Dois(std::string& s, int v, int largura)
{
    std::string n = std::to_string(v);
    if (static_cast<int>(n.size()) < largura)
        s.append(static_cast<std::size_t>(largura) - n.size(), '0');
    s += n;
}

}  // namespace

TDateTime EncodeDateTime(const PartesDataHora& p)
{
    const long long dias = DiasDesdeEpoca(p.ano, p.mes, p.dia) + DIAS_1899_A_1970;
    const double ms = ((p.hora * 60.0 + p.minuto) * 60.0 + p.segundo) * 1000.0 + p.milissegundo;
    return TDateTime{static_cast<double>(dias) + ms / MS_POR_DIA};
}

TDateTime EncodeDate(int ano, int mes, int dia) { return EncodeDateTime({ano, mes, dia, 0, 0, 0, 0}); }

int DiasInteiros(TDateTime valor) { return static_cast<int>(std::floor(valor.dias)); }

PartesDataHora DecodeDateTime(TDateTime valor)
{
    PartesDataHora p;
    long long dias = static_cast<long long>(std::floor(valor.dias));
    long long ms = std::llround((valor.dias - static_cast<double>(dias)) * MS_POR_DIA);
    if (ms >= 86400000LL) {
        ++dias;
        ms -= 86400000LL;
    }
    DataCivil(dias - DIAS_1899_A_1970, p.ano, p.mes, p.dia);
    p.milissegundo = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.segundo = static_cast<int>(ms % 60);
    ms /= 60;
    p.minuto = static_cast<int>(ms % 60);
    p.hora = static_cast<int>(ms / 60);
    return p;
}

TDateTime Now() { return g_relogio ? g_relogio() : RelogioDoSistema(); }

void DefinirRelogio(std::function<TDateTime()> relogio) { g_relogio = std::move(relogio); }

std::string FormatarDataHora(const std::string& formato, TDateTime valor)
{
    const PartesDataHora p = DecodeDateTime(valor);
    std::string s;
    std::size_t i = 0;
    auto token = [&](const char* t) {
        const std::size_t n = std::char_traits<char>::length(t);
        if (formato.compare(i, n, t) == 0) {
            i += n;
            return true;
        }
        return false;
    };
    while (i < formato.size()) {
        if (token("yyyy"))
            Dois(s, p.ano, 4);
        else if (token("dd"))
            Dois(s, p.dia, 2);
        else if (token("mm"))
            Dois(s, p.mes, 2);
        else if (token("hh"))
            Dois(s, p.hora, 2);
        else if (token("nn"))
            Dois(s, p.minuto, 2);
        else if (token("ss"))
            Dois(s, p.segundo, 2);
        else if (token("zzz"))
            Dois(s, p.milissegundo, 3);
        else
            s += formato[i++];
    }
    return s;
}
