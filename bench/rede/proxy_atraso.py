#!/usr/bin/python3
"""A delay proxy on 127.0.0.1 that counts round trips.

Every chunk that arrives on one side is held D/2 before it goes out on the other, in each direction, so that a
request answered at once costs D on the wire, as over a network with a round-trip time of D. Each mapping listens
on a free port of 127.0.0.1 and forwards to its target:

    proxy_atraso.py --atraso-ms 40 --registro idas.txt --alvo banco=127.0.0.1:3050 --alvo ftp=127.0.0.1:2121

It prints "porta <name> <port>" for each mapping, then "pronto", and runs until its standard input closes (or a
signal ends it; with --ate-sinal only a signal does).

A round trip is a burst of data from the client answered by the server: the client's first chunk after the
server last spoke opens it, the server's first chunk after that closes it. Each one is written to the record, as
soon as the answer arrives at the proxy (before the client sees it), as

    ida <ns when the request reached the proxy> <ns when the answer did> <mapping>#<connection> <name>

and each new connection as "tcp <ns> <mapping>#<connection>" (times are CLOCK_REALTIME, in nanoseconds). The name
is the first operation of the burst: a Firebird operation by its code while the wire is in the clear (after the
attach the client and server encrypt it: "cifrado"), an FTP command by its word ("SIZE", "RETR"...). What a server
says unasked (an FTP greeting) opens no round trip. An FTP passive-mode answer (227, 229) is rewritten to a port of
the proxy, so that the data connection is held as well (its connection counts as "tcp", its bytes as the transfer,
not as round trips).
"""
import argparse
import asyncio
import re
import sys
import time

OPERACOES_FIREBIRD = {
    1: "op_connect", 2: "op_exit", 6: "op_disconnect", 19: "op_attach", 20: "op_create", 21: "op_detach",
    29: "op_transaction", 30: "op_commit", 31: "op_rollback", 34: "op_create_blob", 35: "op_open_blob",
    36: "op_get_segment", 37: "op_put_segment", 38: "op_cancel_blob", 39: "op_close_blob",
    40: "op_info_database", 42: "op_info_transaction", 50: "op_commit_retaining", 56: "op_open_blob2",
    57: "op_create_blob2", 62: "op_allocate_statement", 63: "op_execute", 64: "op_exec_immediate",
    65: "op_fetch", 67: "op_free_statement", 68: "op_prepare_statement", 70: "op_info_sql",
    75: "op_exec_immediate2", 76: "op_execute2", 86: "op_rollback_retaining", 91: "op_cancel",
    92: "op_cont_auth", 93: "op_ping", 96: "op_crypt",
}


def agora_ns():
    return time.clock_gettime_ns(time.CLOCK_REALTIME)


def nome_pedido(dados, estado):
    """The first operation of a request burst."""
    if estado.get("cifrado"):
        return "cifrado"
    if len(dados) >= 4 and dados[0] == 0 and dados[1] == 0:
        codigo = int.from_bytes(dados[:4], "big")
        nome = OPERACOES_FIREBIRD.get(codigo, "op_%d" % codigo)
        if codigo == 96:  # op_crypt: everything after its answer is enciphered
            estado["cifrar"] = True
        return nome
    texto = dados.split(b"\r\n", 1)[0]
    palavra = re.match(rb"[A-Za-z]{3,4}", texto)
    if palavra:
        return palavra.group(0).decode("ascii").upper()
    return "cifrado" if estado.get("firebird") else "?"


class Proxy:
    def __init__(self, atraso_s, registro):
        self.meio = atraso_s / 2
        self.registro = registro
        self.numero = 0

    def gravar(self, linha):
        self.registro.write(linha + "\n")
        self.registro.flush()

    async def repassar(self, leitor, escritor, aoReceber):
        """Copies one direction, each chunk held half the delay; aoReceber sees each chunk as it arrives."""
        fila = asyncio.Queue()

        async def entregar():
            while True:
                prazo, dados = await fila.get()
                if dados is None:
                    break
                espera = prazo - time.monotonic()
                if espera > 0:
                    await asyncio.sleep(espera)
                escritor.write(dados)
                await escritor.drain()
            if escritor.can_write_eof():
                escritor.write_eof()

        tarefa = asyncio.ensure_future(entregar())
        try:
            while True:
                dados = await leitor.read(65536)
                if not dados:
                    break
                dados = aoReceber(dados)
                fila.put_nowait((time.monotonic() + self.meio, dados))
        except (ConnectionError, OSError):
            pass
        fila.put_nowait((0, None))
        try:
            await tarefa
        except (ConnectionError, OSError):
            pass

    async def atender(self, nome, alvo, leitorCliente, escritorCliente, dados_=False):
        self.numero += 1
        conexao = "%s#%d" % (nome, self.numero)
        self.gravar("tcp %d %s" % (agora_ns(), conexao))
        try:
            leitorServidor, escritorServidor = await asyncio.open_connection(*alvo)
        except OSError:
            escritorCliente.close()
            return
        estado = {"pedido": None}

        def doCliente(dados):
            if not dados_ and estado["pedido"] is None:
                estado["pedido"] = (agora_ns(), nome_pedido(dados, estado))
            return dados

        def doServidor(dados):
            if dados_:
                return dados
            pedido = estado["pedido"]
            if pedido is not None:
                self.gravar("ida %d %d %s %s" % (pedido[0], agora_ns(), conexao, pedido[1]))
                estado["pedido"] = None
                if estado.get("cifrar"):
                    estado["cifrado"] = True
            if nome == "ftp" or nome.startswith("ftp"):
                return self.reescrever_passivo(dados)
            return dados

        await asyncio.gather(
            self.repassar(leitorCliente, escritorServidor, doCliente),
            self.repassar(leitorServidor, escritorCliente, doServidor))
        for e in (escritorCliente, escritorServidor):
            e.close()

    def reescrever_passivo(self, dados):
        texto = dados.decode("latin-1")
        m = re.search(r"^229 .*\(\|\|\|(\d+)\|\)", texto, re.M)
        if m:
            porta = self.abrir_dados(int(m.group(1)))
            return texto.replace("|||%s|" % m.group(1), "|||%d|" % porta).encode("latin-1")
        m = re.search(r"^227 .*?\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)", texto, re.M)
        if m:
            porta = self.abrir_dados(int(m.group(5)) * 256 + int(m.group(6)))
            novo = "(127,0,0,1,%d,%d)" % (porta // 256, porta % 256)
            return (texto[:m.start(1) - 1] + novo + texto[m.end(6) + 1:]).encode("latin-1")
        return dados

    def abrir_dados(self, porta_servidor):
        """A listener of one data connection, forwarding to the server's passive port."""
        import socket
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        s.listen(1)
        porta = s.getsockname()[1]

        async def um(leitor, escritor):
            servidor.close()
            await self.atender("ftp-dados", ("127.0.0.1", porta_servidor), leitor, escritor, dados_=True)

        servidor = None

        async def iniciar():
            nonlocal servidor
            servidor = await asyncio.start_server(um, sock=s)

        asyncio.ensure_future(iniciar())
        return porta


async def principal():
    p = argparse.ArgumentParser()
    p.add_argument("--atraso-ms", type=float, default=0)
    p.add_argument("--registro", required=True)
    p.add_argument("--alvo", action="append", default=[], help="name=host:port")
    p.add_argument("--ate-sinal", action="store_true")
    a = p.parse_args()
    proxy = Proxy(a.atraso_ms / 1000.0, open(a.registro, "a", buffering=1))
    for item in a.alvo:
        nome, destino = item.split("=", 1)
        host, porta = destino.rsplit(":", 1)

        def fabrica(nome=nome, alvo=(host, int(porta))):
            return lambda l, e: proxy.atender(nome, alvo, l, e)

        servidor = await asyncio.start_server(fabrica(), "127.0.0.1", 0)
        print("porta %s %d" % (nome, servidor.sockets[0].getsockname()[1]), flush=True)
    print("pronto", flush=True)
    laco = asyncio.get_running_loop()
    fim = laco.create_future()
    if a.ate_sinal:
        await fim
    laco.add_reader(sys.stdin.fileno(), lambda: fim.done() or (sys.stdin.buffer.read1(4096) or fim.set_result(0)))
    await fim


if __name__ == "__main__":
    try:
        asyncio.run(principal())
    except KeyboardInterrupt:
        pass
