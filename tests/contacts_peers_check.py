#!/usr/bin/env python3
"""Two phone books on two machines and a phone, one address book: a Radicale server started
here on 127.0.0.1 (a free port, its own storage folder, stopped at the end) holds the
phone's contacts; each phone book has its own vdir, which vdirsyncer keeps in step with the
server (the README's configuration, "Your phone's contacts", with the paths and the account
filled in), and bluefern --sync keeps in step with the phone book. Changes on each book and
on the server (a phone's PUT), deletions on each side, a conflict, khard editing a card and
an emptied folder: after each, every contact is once on the server and once in each phone
book, and nothing is lost. Exit 77 (skipped) when khard, vdirsyncer or radicale is not
installed."""
import http.client
import base64
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from record_layout import WIDTHS, record, records

ENTRIES = [
    ["Jürgen", "Müller", "Gartenweg 3", "Hinterhaus", "Köln", "NRW", "50667", "+49 171 55501",
     "Deutschland", "Met at the fair; call after 6, not before"],
    ["Smith, Jr.", 'O"Brien', "12 Back\\Lane", "", "Leeds", "", "LS1", "555-0100", "UK",
     "é" * 20 + " long enough that every writer must fold the line ñ ñ"],
    ["", "Only", "", "", "", "", "", "", "", ""],
    ["Ann", "Lee", "", "", "", "", "", "555 0101", "", "  two leading blanks"],
    ["αß", "", "", "", "", "", "", "tel:555", "", "Greek letters"],
]


# A phone's contacts as it keeps them on the server: one of three numbers, one of one. The
# first number is too long for Phone, so the entry it makes is not the card's text.
PHONE_CARDS = {
    "maria.vcf": "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 1.0//EN\r\n"
                 "UID:phone-maria\r\nFN:Maria Garcia\r\nN:Garcia;Maria;;;\r\n"
                 "TEL;TYPE=CELL:+34 600 111 222\r\nTEL;TYPE=WORK:91 555 0100\r\n"
                 "TEL;TYPE=HOME:91 555 0199\r\nEMAIL:maria@example.org\r\n"
                 "END:VCARD\r\n",
    "tom.vcf": "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 1.0//EN\r\n"
               "UID:phone-tom\r\nFN:Tom Baker\r\nN:Baker;Tom;;;\r\nTEL:555-0142\r\n"
               "ORG:Tardis Ltd\r\nEND:VCARD\r\n",
}
PHONE_ENTRIES = 4


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def readme_config():
    """The vdirsyncer configuration in the README, between its ```ini fence and the next."""
    readme = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                          "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("## Your phone's contacts"):]
    return re.search(r"```ini\n(.*?)```", section, re.S).group(1)


class Radicale:
    def __init__(self, work):
        self.port = free_port()
        config = os.path.join(work, "radicale.conf")
        with open(config, "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = none\n"
                    "[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = %s\n"
                    "[logging]\nlevel = warning\n" % (self.port, os.path.join(work, "server")))
        self.process = subprocess.Popen(["radicale", "-C", config], stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(work, "radicale.log"), "w"))
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError("Radicale did not start")
                time.sleep(0.1)

    def make_address_book(self, user, name):
        """What a contacts service has from the start: the user's address book."""
        body = ('<?xml version="1.0" encoding="utf-8"?><D:mkcol xmlns:D="DAV:" '
                'xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop><D:resourcetype>'
                '<D:collection/><C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>')
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        auth = base64.b64encode(("%s:x" % user).encode()).decode()
        connection.request("MKCOL", "/%s/%s/" % (user, name), body,
                           {"Authorization": "Basic " + auth, "Content-Type": "application/xml"})
        status = connection.getresponse().status
        connection.close()
        if status not in (200, 201):
            raise RuntimeError("MKCOL answered %d" % status)

    def put_card(self, user, book, name, card):
        """A contact as a phone's sync puts it on the server."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        auth = base64.b64encode(("%s:x" % user).encode()).decode()
        connection.request("PUT", "/%s/%s/%s" % (user, book, name), card.encode(),
                           {"Authorization": "Basic " + auth, "Content-Type": "text/vcard"})
        status = connection.getresponse().status
        connection.close()
        if status not in (200, 201, 204):
            raise RuntimeError("PUT %s answered %d" % (name, status))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def run(args, ok=(0,), **kw):
    result = subprocess.run(args, capture_output=True, text=True, **kw)
    if result.returncode not in ok:
        raise RuntimeError("%s: %s%s" % (" ".join(args), result.stdout, result.stderr))
    return result


def entries_of(book_dir):
    path = os.path.join(book_dir, "VEDIROZ.DAT")
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        data = f.read()
    return records(data)


def fields(raw):
    out = []
    at = 0
    for width in WIDTHS:
        out.append(raw[at:at + width].decode("cp437").rstrip(" \0"))
        at += width
    return out


def set_field(raw, k, value):
    at = sum(WIDTHS[:k])
    data = value.encode("cp437")[:WIDTHS[k]]
    return raw[:at] + data + b" " * (WIDTHS[k] - len(data)) + raw[at + WIDTHS[k]:]


def write_entries(book_dir, entries):
    """As another program that rewrites the phone book: its identities are paired again."""
    with open(os.path.join(book_dir, "VEDIROZ.DAT"), "wb") as f:
        f.write(b"".join(entries))


class Machine:
    """A phone book, its vdir and its vdirsyncer pair."""

    def __init__(self, binary, work, name, config_text, port):
        self.binary = binary
        self.name = name
        self.book = os.path.join(work, name, "book")
        os.makedirs(self.book)
        contacts = os.path.join(work, name, "contacts")
        self.vdir = os.path.join(contacts, "book")
        text = config_text.replace("~/.local/share/vdirsyncer/status/",
                                   os.path.join(work, name, "status") + "/")
        text = text.replace("~/.contacts/", contacts + "/")
        text = text.replace("https://dav.example.org/", "http://127.0.0.1:%d/" % port)
        text = re.sub(r'username = ".*"', 'username = "ann"', text)
        text = re.sub(r'password = ".*"', 'password = "x"', text)
        config = os.path.join(work, name, "vdirsyncer.conf")
        with open(config, "w") as f:
            f.write(text)
        self.env = dict(os.environ, VDIRSYNCER_CONFIG=config)
        run(["vdirsyncer", "discover", "contacts"], env=self.env, input="y\n" * 5)

    def bluefern_sync(self, ok=(0,)):
        return run(self.binary + ["--dir", self.book, "--sync", self.vdir + "/"], ok=ok)

    def cycle(self):
        """The README's three steps: the server's changes in, the sync, the book's out."""
        run(["vdirsyncer", "sync", "contacts"], env=self.env)
        said = self.bluefern_sync().stderr
        run(["vdirsyncer", "sync", "contacts"], env=self.env)
        return said

    def entries(self):
        return entries_of(self.book)


def main():
    # Dialing from Spain, whatever the locale: the phone's long Spanish number is stored as
    # its national digits, and read so again.
    binary = [os.path.abspath(sys.argv[1]), "--region", "ES"]
    missing = [tool for tool in ("khard", "vdirsyncer", "radicale") if not shutil.which(tool)]
    if missing:
        print("not installed: %s (make deps installs them)" % ", ".join(missing))
        return 77
    failures = []
    work = tempfile.mkdtemp(prefix="bluefern-peers-")
    server = None

    def server_cards():
        """The address book as the server has it, pulled into a fresh folder."""
        fresh = os.path.join(work, "fresh-%d" % len(os.listdir(work)))
        text = readme_config().replace("~/.local/share/vdirsyncer/status/", fresh + "/status/")
        text = text.replace("~/.contacts/", fresh + "/contacts/")
        text = text.replace("https://dav.example.org/", "http://127.0.0.1:%d/" % server.port)
        text = re.sub(r'username = ".*"', 'username = "ann"', text)
        text = re.sub(r'password = ".*"', 'password = "x"', text)
        os.makedirs(fresh)
        with open(os.path.join(fresh, "config"), "w") as f:
            f.write(text)
        env = dict(os.environ, VDIRSYNCER_CONFIG=os.path.join(fresh, "config"))
        run(["vdirsyncer", "discover", "contacts"], env=env, input="y\n" * 5)
        run(["vdirsyncer", "sync", "contacts"], env=env)
        folder = os.path.join(fresh, "contacts", "book")
        cards = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                cards[name] = f.read()
        return cards

    def check(step, people):
        """Every person once on the server, the same entries in both books, none twice."""
        cards = server_cards()
        names = sorted(re.search(r"\nFN[^:]*:(.*?)\r?\n", c).group(1).replace("\\,", ",")
                       for c in cards.values())
        if names != sorted(people):
            failures.append("%s: the server holds %s, not %s" % (step, names, sorted(people)))
        a, b = sorted(machine_a.entries()), sorted(machine_b.entries())
        if a != b:
            failures.append("%s: the books differ:\n%s\n%s" % (
                step, [fields(e) for e in a], [fields(e) for e in b]))
        if len(set(a)) != len(a):
            failures.append("%s: an entry twice in a book: %s" % (step, [fields(e) for e in a]))
        return cards

    def find(machine, first, last=None):
        found = [i for i, e in enumerate(machine.entries())
                 if fields(e)[0] == first and (last is None or fields(e)[1] == last)]
        if not found:
            raise RuntimeError("no entry %s %s in %s: %s" % (
                first, last, machine.name, [fields(e) for e in machine.entries()]))
        return found

    try:
        server = Radicale(work)
        server.make_address_book("ann", "book")
        for name, card in PHONE_CARDS.items():
            server.put_card("ann", "book", name, card)
        config_text = readme_config()
        machine_a = Machine(binary, work, "a", config_text, server.port)
        machine_b = Machine(binary, work, "b", config_text, server.port)
        write_entries(machine_a.book, [record(v) for v in ENTRIES])

        # The first syncs: A's entries out, the phone's in, B gets all of them.
        machine_a.cycle()
        machine_b.cycle()
        machine_a.cycle()
        people = [" ".join(v for v in values[:2] if v) for values in ENTRIES]
        people += ["Maria Garcia", "Tom Baker"]
        check("first syncs", people)
        if len(machine_a.entries()) != len(ENTRIES) + PHONE_ENTRIES:
            failures.append("A holds %d entries, not %d" % (
                len(machine_a.entries()), len(ENTRIES) + PHONE_ENTRIES))
        khard_conf = os.path.join(work, "khard.conf")
        with open(khard_conf, "w") as f:
            f.write("[addressbooks]\n[[book]]\npath = %s\n[general]\neditor = /bin/true\n"
                    "merge_editor = /bin/true\n[contact table]\ndisplay = formatted_name\n"
                    % machine_a.vdir)
        phones = run(["khard", "-c", khard_conf, "phone", "--parsable"]).stdout
        for values in ENTRIES:
            full = " ".join(v for v in values[:2] if v)
            number = values[7][4:] if values[7].startswith("tel:") else values[7]
            if number and "%s\t%s\t" % (number, full) not in phones:
                failures.append("khard phone lacks %r for %r: %s" % (number, full, phones))

        # Changes: one on each book, one on the server (the phone's PUT of Tom's card).
        entries = machine_a.entries()
        i = find(machine_a, "Smith, Jr.")[0]
        entries[i] = set_field(entries[i], 7, "555-0111")
        write_entries(machine_a.book, entries)
        entries = machine_b.entries()
        i = find(machine_b, "", "Only")[0]
        entries[i] = set_field(entries[i], 9, "changed on B")
        write_entries(machine_b.book, entries)
        server.put_card("ann", "book", "tom.vcf", PHONE_CARDS["tom.vcf"].replace(
            "555-0142", "555-0143"))
        for machine in (machine_a, machine_b, machine_a):
            said = machine.cycle()
            if "conflict" in said:
                failures.append("a conflict where there was none: " + said)
        cards = check("changes on each side", people)
        tom = [c for c in cards.values() if "Tom Baker" in c]
        if len(tom) != 1 or "ORG:Tardis Ltd" not in tom[0] or "UID:phone-tom" not in tom[0]:
            failures.append("Tom's card lost what the phone gave it: %s" % tom)
        for machine in (machine_a, machine_b):
            if fields(machine.entries()[find(machine, "Tom")[0]])[7] != "555-0143":
                failures.append("the phone's change to Tom did not reach " + machine.name)
            if fields(machine.entries()[find(machine, "Smith, Jr.")[0]])[7] != "555-0111":
                failures.append("A's change did not reach " + machine.name)
            if fields(machine.entries()[find(machine, "", "Only")[0]])[9] != "changed on B":
                failures.append("B's change did not reach " + machine.name)

        # khard edits Ann Lee's number in A's folder (the contact as YAML on its input, as its
        # editor would give it back).
        shown = run(["khard", "-c", khard_conf, "show", "--format", "yaml", "Ann Lee"]).stdout
        if "555 0101" not in shown:
            failures.append("khard shows Ann Lee without her number: " + shown)
        template = os.path.join(work, "ann.yaml")
        with open(template, "w", encoding="utf-8") as f:
            f.write(shown.replace("555 0101", "555 0202"))
        run(["khard", "-c", khard_conf, "edit", "-i", template, "Ann Lee"], input="y\n")
        for machine in (machine_a, machine_b, machine_a):
            machine.cycle()
        check("khard's edit", people)
        for machine in (machine_a, machine_b):
            if fields(machine.entries()[find(machine, "Ann", "Lee")[0]])[7] != "555 0202":
                failures.append("khard's edit did not reach %s: %s" % (
                    machine.name, fields(machine.entries()[find(machine, "Ann", "Lee")[0]])))

        # Deletions: Greek letters erased on A, Maria's card deleted on the phone.
        entries = [e for e in machine_a.entries() if fields(e)[0] != "αß"]
        write_entries(machine_a.book, entries)
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=10)
        connection.request("DELETE", "/ann/book/maria.vcf", headers={
            "Authorization": "Basic " + base64.b64encode(b"ann:x").decode()})
        connection.getresponse().read()
        connection.close()
        for machine in (machine_a, machine_b, machine_a):
            machine.cycle()
        people = [p for p in people if p not in ("αß", "Maria Garcia")]
        check("deletions on each side", people)
        if len(machine_b.entries()) != len(ENTRIES) - 1 + 1:
            failures.append("B holds %s" % [fields(e) for e in machine_b.entries()])

        # A conflict: Jürgen changed on both books before either syncs.
        for machine, field, value in ((machine_a, 7, "0221 555 01"), (machine_b, 9, "from B")):
            entries = machine.entries()
            i = find(machine, "Jürgen")[0]
            entries[i] = set_field(entries[i], field, value)
            write_entries(machine.book, entries)
        machine_a.cycle()
        said = machine_b.cycle()
        if "1 conflict (the folder's card kept" not in said:
            failures.append("B's sync did not name the conflict: " + said)
        machine_a.cycle()
        check("a conflict", people)
        jurgen = fields(machine_b.entries()[find(machine_b, "Jürgen")[0]])
        if jurgen[7] != "0221 555 01":
            failures.append("the folder's version did not win on B: %s" % jurgen)
        saved = os.path.join(machine_b.book, "CONFLICT.VCF")
        if not os.path.exists(saved) or "from B" not in open(saved, encoding="utf-8").read():
            failures.append("B's version is not kept in CONFLICT.VCF")

        # A folder that did not mount: emptied, the sync stops and changes nothing.
        before = machine_a.entries()
        kept = os.path.join(work, "kept")
        shutil.copytree(machine_a.vdir, kept)
        for name in os.listdir(machine_a.vdir):
            os.remove(os.path.join(machine_a.vdir, name))
        refused = machine_a.bluefern_sync(ok=(1,))
        if "the sync would erase %d of the %d entries" % (len(before), len(before)) \
                not in refused.stderr:
            failures.append("the emptied folder was not refused: " + refused.stderr)
        if machine_a.entries() != before:
            failures.append("the refused sync changed the phone book")
        # vdirsyncer too refuses to sync the emptied side.
        emptied = run(["vdirsyncer", "sync", "contacts"], env=machine_a.env, ok=(0, 1))
        if emptied.returncode == 0:
            failures.append("vdirsyncer synced the emptied folder: " + emptied.stderr)
        for name in os.listdir(kept):
            shutil.copy2(os.path.join(kept, name), machine_a.vdir)
        for machine in (machine_a, machine_b):
            said = machine.cycle()
        check("the folder back", people)
        if sorted(machine_a.entries()) != sorted(before):
            failures.append("the phone book lost entries over the emptied folder")
    except RuntimeError as error:
        failures.append(str(error))
    finally:
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)
        for failure in failures:
            print(failure)
    if not failures:
        print("two phone books, two vdirs and a phone on one Radicale address book through "
              "vdirsyncer: every change, deletion and conflict reached every side, each "
              "contact once and nothing lost")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
