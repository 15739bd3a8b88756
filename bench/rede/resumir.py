#!/usr/bin/python3
"""Sums up the proxy's record by the phases a run wrote.

    resumir.py REGISTRO FASES ROTULO [--metas nome=N ...]

FASES holds the "[fase] <name> <start> <end>" lines of rede_login. A round trip belongs to the phase during which its
request reached the proxy; one between phases is work in the background (after the phase before it). Prints, per
phase: round trips to the database and to the FTP server (with the TCP connections apart), the time, and the
operations by name.
"""
import collections
import sys


def ler_fases(caminho):
    fases = []
    for linha in open(caminho, encoding="utf-8", errors="replace"):
        partes = linha.split()
        if len(partes) == 4 and partes[0] == "[fase]":
            fases.append((partes[1], int(partes[2]), int(partes[3])))
    return fases


def principal():
    registro, arquivo_fases, rotulo = sys.argv[1:4]
    metas = dict(a.split("=", 1) for a in sys.argv[4:])
    fases = ler_fases(arquivo_fases)
    eventos = []
    for linha in open(registro):
        partes = linha.split()
        if partes[0] == "ida":
            eventos.append(("ida", int(partes[1]), partes[3].split("#")[0], partes[4]))
        elif partes[0] == "tcp":
            eventos.append(("tcp", int(partes[1]), partes[2].split("#")[0], ""))

    def onde(t):
        for i, (nome, inicio, fim) in enumerate(fases):
            if inicio <= t <= fim:
                return nome
            if t < inicio:
                return (fases[i - 1][0] + " (depois, ao fundo)") if i else "antes"
        return (fases[-1][0] + " (depois, ao fundo)") if fases else "?"

    contas = collections.OrderedDict()
    for nome, _, _ in fases:
        contas[nome] = collections.Counter()
        contas[nome + " (depois, ao fundo)"] = collections.Counter()
    nomes = collections.defaultdict(list)
    for tipo, t, mapa, op in eventos:
        fase = onde(t)
        contas.setdefault(fase, collections.Counter())
        if mapa == "ftp-dados":
            contas[fase]["tcp " + mapa] += tipo == "tcp"
            continue
        contas[fase][tipo + " " + mapa] += 1
        if tipo == "ida":
            nomes[fase].append(op)
    duracao = {nome: (fim - inicio) / 1e9 for nome, inicio, fim in fases}
    for fase, c in contas.items():
        if not c and fase not in duracao:
            continue
        banco, ftp = c["ida banco"], c["ida ftp"]
        meta = metas.get(fase)
        texto = "%-34s banco %3d" % (rotulo + " " + fase, banco)
        if meta is not None:
            texto += " (meta <= %s: %s)" % (meta, "ok" if banco <= int(meta) else "ACIMA")
        texto += "  ftp %2d  tcp %d+%d" % (ftp, c["tcp banco"], c["tcp ftp"] + c["tcp ftp-dados"])
        if fase in duracao:
            texto += "  %.3f s" % duracao[fase]
        print(texto)
        if nomes[fase]:
            resumo = collections.Counter(nomes[fase])
            print("    " + ", ".join("%s x%d" % (n, q) for n, q in resumo.items()))


if __name__ == "__main__":
    principal()
