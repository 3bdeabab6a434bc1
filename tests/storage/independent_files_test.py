# tests/storage/independent_files_test.py: cross-checks the program's data folder files against
# a second implementation of the format (tests/support/qsfiles.py) written without the
# program's storage code. Data folders written by one side are read by the other, through the
# real quillstream-cli.
#
# Usage: independent_files_test.py PATH_TO_QUILLSTREAM_CLI [unittest arguments]
import json
import re
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import qsfiles as qs  # noqa: E402

CLI = None


def run_cli(data_dir, *args):
    result = subprocess.run([CLI, '--data', data_dir] + list(args), capture_output=True,
                            timeout=60)
    if result.returncode != 0:
        raise AssertionError('quillstream-cli %s failed (%d): %s' % (
            ' '.join(args), result.returncode, result.stderr.decode('utf-8', 'replace')))
    return result.stdout.decode('utf-8')


def added_guid(output):
    return qs.guid_from_text(re.search(r'\{[0-9A-F-]{36}\}', output).group(0))


def day(year, month, mday, hour, minute):
    """A stored date-time half a minute past the given minute, so that rounding on either
    side cannot move the minute shown."""
    base = qs.date_from_datetime(qs.datetime.datetime(year, month, mday, hour, minute))
    return base + 30.0 / 86400


def item(title, url, flags, created=0.0, received=0.0, **more):
    return qs.NewsItem(title=title, url=url, flags=flags, crtdate=created, rcvdate=received,
                       **more)


LOADED_UNREAD = qs.FLAG_LOADED | qs.FLAG_UNREAD
LOADED_READ = qs.FLAG_LOADED


def sample_folder():
    """Three feed channels in nested folders, items with non-ASCII texts, every mix of read
    and flagged, a deleted item and one without a publication date."""
    data = qs.DataFolder.empty()
    channels = data.root('Channels')
    channels['PSCHEDULE'] = True
    channels['PBLACKOUT'] = True
    channels['CHECKINTERVAL'] = 1.0 / 24

    unicode_feed = qs.Node(
        'NewsFeedSite', name='Ünïcödé Blög', url='https://example.org/blog/feed.xml',
        title='Ünïcödé Blög – Feed', link='https://example.org/blog/',
        desc='Grüße aus Köln', addDate=day(2023, 4, 1, 9, 15), check=True,
        # Keeping news for 0 days is stored, but not switched on: the retention pass after
        # loading would rightly delete every item of the channel.
        checkinterval=0.5, generator=4, storedays=0, deletenews=False, expanded=False,
        news=[
            item('Über Grüße – ein Test', 'https://example.org/blog/1', LOADED_UNREAD,
                 created=day(2024, 2, 29, 23, 59), received=day(2024, 3, 1, 0, 5), id=3,
                 message_id='urn:example:1', author='Jürgen <j@example.org>',
                 desc='<p>Straße &amp; Fluss</p>', lsndate=day(2024, 3, 2, 8, 0),
                 attachments=[qs.Attachment(url='https://example.org/a.mp3',
                                            mimetype='audio/mpeg', size=123456,
                                            guid=qs.guid_text(uuid.uuid4()))],
                 categories=[qs.Category(name='Neuigkeiten', url='https://example.org/c',
                                         prim=True)]),
            item('Rocket 🚀 launch', 'https://example.org/blog/2',
                 LOADED_READ | qs.FLAG_FLAGGED, created=day(2024, 1, 15, 12, 30),
                 received=day(2024, 1, 15, 13, 0), id=2, mdfdate=day(2024, 1, 16, 7, 45),
                 lrddate=day(2024, 1, 17, 18, 20)),
            # Seen by its feed lately: the purge of deleted news after loading keeps it.
            item('Gelöscht', 'https://example.org/blog/0',
                 LOADED_READ | qs.FLAG_DELETED, created=day(2023, 12, 24, 18, 0), id=1,
                 lsndate=time.time() / 86400.0 + 25569.0),
        ])
    japanese_feed = qs.Node(
        'NewsFeedSite', name='日本語ニュース', url='http://news.example.jp/rss',
        addDate=day(2022, 11, 3, 6, 0), pschedule=True, pblackout=True,
        news=[
            item('東京で新しい駅が開業', 'http://news.example.jp/a/1',
                 LOADED_UNREAD | qs.FLAG_FLAGGED, created=day(2024, 5, 5, 5, 5),
                 received=day(2024, 5, 5, 6, 6), message_id='jp-1', isPermalink=True),
            item('Ελληνικά νέα', 'http://news.example.jp/a/2', LOADED_UNREAD,
                 received=day(2024, 5, 6, 10, 10), desc='Χωρίς ημερομηνία'),
        ])
    plain_feed = qs.Node(
        'NewsFeedSite', name='Plain', url='file:///srv/feeds/plain.xml', storedays=7,
        storenum=12, deleteby=1, charset=0, news=[
            item('Nothing special', 'http://plain.example/1', LOADED_READ,
                 created=day(2021, 7, 4, 16, 45), received=day(2021, 7, 4, 16, 50)),
        ])
    tech = qs.Node('Folder', name='Technik & Wissen', expanded=True,
                   children=[unicode_feed, japanese_feed])
    outer = qs.Node('Folder', name='Nachrichten', syndicate=True, pschedule=True,
                    children=[tech])
    channels.children = [outer, plain_feed]
    return data


def flag_letters(news_item):
    letters = '' if news_item.is_unread() else 'r'
    for mask, letter in ((qs.FLAG_LOADED, 'l'), (qs.FLAG_ERASED, 'c'),
                         (qs.FLAG_OFFLINE, 'h'), (qs.FLAG_ATTACHMENTS_QUEUED, 'a'),
                         (qs.FLAG_FLAGGED, 'f'), (qs.FLAG_ERROR, 'e'),
                         (qs.FLAG_DELETED, 'd'), (qs.FLAG_WATCH, 'w')):
        if news_item.flags & mask:
            letters += letter
    return letters


def date_text(days):
    if days == 0:
        return '-'
    return qs.datetime_from_date(days).strftime('%Y-%m-%d %H:%M')


def expected_news(node):
    return [{'date': date_text(entry['CRTDATE'] or entry['RCVDATE']),
             'flags': flag_letters(entry), 'title': entry.title, 'link': entry.url,
             'guid': qs.guid_text(entry.guid), 'read': not entry.is_unread(),
             'flagged': bool(entry.flags & qs.FLAG_FLAGGED),
             'deleted': bool(entry.flags & qs.FLAG_DELETED)} for entry in node.visible_news()]


def expected_list(node):
    entry = {'name': node.name, 'kind': node.ident, 'guid': qs.guid_text(node.guid),
             'address': node['URL'] if node.ident not in qs.FOLDER_IDENTS else '',
             'total': node.total_count(), 'unread': node.unread_count()}
    if node.is_folder():
        entry['children'] = [expected_list(child) for child in node.children]
    return entry


def comparable(record):
    """Every known value of a record as it reads (absent keys at their reset values), with
    nested records and news items expanded, and unknown keys as read."""
    result = {}
    for key, _ in record.schema:
        value = record[key]
        if isinstance(value, qs.Record):
            value = comparable(value)
        elif isinstance(value, list):
            value = [comparable(element) for element in value]
        result[key] = value
    result['(extra)'] = record.extra
    return result


def tree_summary(node):
    """The identity, kind, properties and children of a node, for comparing whole trees."""
    return (node.ident, node.guid, comparable(node),
            [tree_summary(child) for child in node.children])


def recoded(value):
    """The same value in a wider form that every reading operation accepts: texts as
    WideString, integers as Int32."""
    if value.tag == qs.UTF8STRING:
        return qs.Value(qs.WIDESTRING, qs.text_of(value.data))
    if value.tag in (qs.INT8, qs.INT16):
        return qs.Value(qs.INT32, value.data)
    if value.tag == qs.LIST:
        return qs.Value(qs.LIST, [recoded(element) for element in value.data])
    return value


def recode_file(data):
    reader = qs.Reader(data)
    writer = qs.Writer()
    while not reader.at_end():
        writer.write_any(recoded(reader.read_any()))
    return writer.getvalue()


def file_contents(path):
    contents = {}
    for folder, _, names in os.walk(path):
        for name in names:
            full = os.path.join(folder, name)
            with open(full, 'rb') as f:
                contents[os.path.relpath(full, path)] = f.read()
    return contents


class ValueStreamTest(unittest.TestCase):
    """The stream layer on the byte examples the format is defined by."""

    def written(self, action):
        writer = qs.Writer()
        action(writer)
        return writer.getvalue()

    def test_written_bytes(self):
        guid = uuid.UUID('{00112233-4455-6677-8899-AABBCCDDEEFF}')
        cases = [
            (lambda w: w.write_integer(127), '02 7F'),
            (lambda w: w.write_integer(128), '03 80 00'),
            (lambda w: w.write_integer(-129), '03 7F FF'),
            (lambda w: w.write_integer(32768), '04 00 80 00 00'),
            (lambda w: w.write_ident('tRuE'), '09'),
            (lambda w: w.write_ident('nil'), '0D'),
            (lambda w: w.write_text_prop('X', ''), ''),
            (lambda w: w.write_bool_prop('X', False), ''),
            (lambda w: w.write_guid_prop('X', qs.NULL_GUID), ''),
            (lambda w: w.write_guid_prop('G', guid),
             '07 01 47 0A 10 00 00 00 33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF'),
            (lambda w: w.write_float(1.0), '05 00 00 00 00 00 00 00 80 FF 3F'),
            (lambda w: w.write_float(-2.5), '05 00 00 00 00 00 00 00 A0 00 C0'),
            (lambda w: w.write_float(0.0), '05 00 00 00 00 00 00 00 00 00 00'),
            (lambda w: w.write_date(1.5), '11 00 00 00 00 00 00 F8 3F'),
            (lambda w: w.write_utf8('é'), '14 02 00 00 00 C3 A9'),
            (lambda w: w.write_collection([]), '0E 00'),
        ]
        for action, hex_text in cases:
            with self.subTest(expected=hex_text):
                self.assertEqual(self.written(action).hex(' ').upper(), hex_text)

    def test_collection_item_texts_take_the_shortest_form(self):
        cases = [('a' * 300, qs.LONGSTRING), ('a' * 255, qs.STRING), ('Café', qs.UTF8STRING),
                 ('日本', qs.WIDESTRING)]
        for text, tag in cases:
            with self.subTest(text=text[:8]):
                data = self.written(lambda w: w.write_collection([[('P1', text)]]))
                items = qs.Reader(data[1:]).read_collection()
                self.assertEqual(items[0].get('P1').tag, tag)
                self.assertEqual(qs.value_to_text(items[0].get('P1')), text)

    def test_extended_float_round_trip(self):
        for x in (1.0 / 24, 45000.123456789, -1e-300, 5e-324, 1.7976931348623157e308, 0.1):
            with self.subTest(x=x):
                self.assertEqual(qs.decode_extended(qs.encode_extended(x)), x)
        # A mantissa with more bits than a double holds is rounded to the nearest double.
        self.assertEqual(qs.decode_extended(struct.pack('<QH', 0xFFFFFFFFFFFFFFFF, 0x3FFF)), 2.0)

    def test_unknown_names_with_nested_lists_are_kept_and_skipped(self):
        writer = qs.Writer()
        writer.write_list_begin()
        writer.write_ident('FUTURE')
        writer.write_any(qs.Value(qs.LIST, [qs.Value(qs.IDENT, b'A'), qs.Value(qs.SET, [b'x']),
                                            qs.Value(qs.COLLECTION, [qs.CollectionItem(
                                                [('T', qs.Value(qs.INT64, 1))])])]))
        writer.write_any(qs.Value(qs.CURRENCY, 5))
        writer.write_text_prop('NAME', 'Ä')
        writer.write_list_end()
        data = writer.getvalue()
        node = qs.Node('Folder').read_from(qs.Reader(data))
        self.assertEqual(node.name, 'Ä')
        self.assertEqual([name for name, _ in node.extra], ['FUTURE'])
        # Both values after the unknown name are kept, and written back where they stood.
        nested, currency = node.extra[0][1]
        self.assertEqual(nested.data[1], qs.Value(qs.SET, [b'x']))
        self.assertEqual(currency, qs.Value(qs.CURRENCY, 5))
        reread = qs.Node('Folder').read_from(qs.Reader(qs.node_file_bytes(node)))
        self.assertEqual((reread.extra, reread.leading), (node.extra, 1))

    def test_reading_rules(self):
        self.assertEqual(qs.Reader(b'\x09').read_ident(), 'True')
        reader = qs.Reader(b'\x07\x01A')
        self.assertFalse(reader.read_boolean())
        guid_reader = qs.Reader(b'\x0A\x14\x00\x00\x00' + bytes(20) + b'\x00')
        self.assertIsNone(guid_reader.read_guid())
        self.assertEqual(guid_reader.next_value(), qs.NULL)
        with self.assertRaises(qs.FormatError):
            qs.Reader(b'\x06\x01a').read_integer()
        self.assertEqual(qs.parse_version('Quillstream 1.x'), (1, 0))
        self.assertEqual(qs.parse_version('Quillstream 2.0'), (2, 0))


class ProgramCrossCheckTest(unittest.TestCase):
    """Data folders written by the independent writer, read and rewritten by the program."""

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.addCleanup(self.temp.cleanup)
        self.dir = os.path.join(self.temp.name, 'data')
        self.data = sample_folder()
        self.data.write(self.dir)
        self.written = file_contents(self.dir)

    def test_program_shows_the_trees_and_news_written(self):
        listed = json.loads(run_cli(self.dir, 'list', '--json'))
        self.assertEqual(listed, [expected_list(self.data.root(name)) for name, _ in qs.ROOTS])
        channels = [node for node in self.data.walk() if node.ident == 'NewsFeedSite']
        self.assertEqual(len(channels), 3)
        for channel in channels:
            with self.subTest(channel=channel.name):
                shown = json.loads(run_cli(self.dir, 'news', qs.guid_text(channel.guid),
                                           '--json'))
                self.assertEqual(shown, expected_news(channel))
        # The same news by name and by path; the text form separates fields with tabs.
        text = run_cli(self.dir, 'news', 'Nachrichten/Technik & Wissen/日本語ニュース')
        self.assertEqual(text.splitlines()[0].split('\t'),
                         ['2024-05-05 05:05', 'lf', '東京で新しい駅が開業',
                          'http://news.example.jp/a/1'])

    def test_flush_keeps_every_value(self):
        run_cli(self.dir, 'flush')
        reread = qs.DataFolder.read(self.dir)
        for name, _ in qs.ROOTS:
            with self.subTest(root=name):
                self.assertEqual(tree_summary(reread.root(name)),
                                 tree_summary(self.data.root(name)))
        plain = reread.root('Channels').find('Plain')
        self.assertEqual((plain['STOREDAYS'], plain['STORENUM'], plain['CHARSET']), (7, 12, 0))
        # A channel that keeps news for 0 days still does so after the flush.
        self.assertEqual(reread.root('Channels').find('Ünïcödé Blög')['STOREDAYS'], 0)

    def test_flush_writes_the_same_bytes(self):
        # The files are first rewritten in a wider but equivalent form, so that the program
        # has to write every one of them again to match.
        for name, data in self.written.items():
            with open(os.path.join(self.dir, name), 'wb') as f:
                f.write(recode_file(data))
        run_cli(self.dir, 'flush')
        flushed = file_contents(self.dir)
        self.assertEqual(sorted(flushed), sorted(self.written))
        for name in sorted(self.written):
            with self.subTest(file=name):
                if flushed[name] != self.written[name]:
                    self.fail('%s differs:\nprogram:\n%s\nindependent writer:\n%s' % (
                        name, qs.dump(flushed[name]), qs.dump(self.written[name])))

    def test_header_version_decides_the_upgrade(self):
        # (version written, items keep their GUIDs, header on disk after the program read it
        # and, for the older versions, saved it: reading commands leave files as they are)
        cases = [('2.0', True, 'Quillstream 2.0'), ('1.8', True, 'Quillstream 1.9'),
                 ('1.7', False, 'Quillstream 1.9')]
        plain = self.data.root('Channels').find('Plain')
        for version, kept, header in cases:
            with self.subTest(version=version):
                data_dir = os.path.join(self.temp.name, 'v' + version)
                self.data.write(data_dir, version=version)
                if version != '2.0':
                    run_cli(data_dir, 'flush')
                shown = json.loads(run_cli(data_dir, 'news', 'Plain', '--json'))
                same = [entry['guid'] for entry in shown] == [
                    qs.guid_text(entry.guid) for entry in plain.news]
                self.assertEqual(same, kept)
                with open(os.path.join(data_dir, 'news.qsw'), 'rb') as f:
                    self.assertEqual(qs.read_tree(f.read()).header, header)

    def test_added_channel_lands_in_the_named_folder(self):
        output = run_cli(self.dir, 'add', 'file:///srv/feeds/new.xml', '--folder',
                         'Nachrichten/Technik & Wissen', '--name', 'Neu – Kanal')
        guid = added_guid(output)
        reread = qs.DataFolder.read(self.dir)
        tech = reread.root('Channels').find('Technik & Wissen')
        self.assertEqual([child.name for child in tech.children],
                         ['Ünïcödé Blög', '日本語ニュース', 'Neu – Kanal'])
        added = tech.children[-1]
        self.assertEqual((added.ident, added.guid, added['URL']),
                         ('NewsFeedSite', guid, 'file:///srv/feeds/new.xml'))
        # Everything else is as it was written.
        tech.children.pop()
        for name, _ in qs.ROOTS:
            self.assertEqual(tree_summary(reread.root(name)),
                             tree_summary(self.data.root(name)))


class ProgramCreatedFolderTest(unittest.TestCase):
    """A data folder the program creates from nothing."""

    def test_new_data_folder_with_one_channel(self):
        with tempfile.TemporaryDirectory() as temp:
            data_dir = os.path.join(temp, 'fresh')
            before = qs.date_from_datetime(qs.datetime.datetime.now())
            output = run_cli(data_dir, 'add', 'http://feeds.example.com/ä.xml')
            after = qs.date_from_datetime(qs.datetime.datetime.now())
            guid = added_guid(output)
            data = qs.DataFolder.read(data_dir)
            for name, file_name in qs.ROOTS:
                with self.subTest(root=name):
                    with open(os.path.join(data_dir, file_name), 'rb') as f:
                        tree = qs.read_tree(f.read())
                    self.assertEqual(tree.header, 'Quillstream 1.9')
                    self.assertEqual(tree.version, (1, 9))
            self.assertEqual([data.root(name).name for name, _ in qs.ROOTS[:4]],
                             ['Channels', 'My Blogs', 'Favourites', 'Outgoing'])
            channels = data.root('Channels')
            self.assertEqual(len(channels.children), 1)
            channel = channels.children[0]
            self.assertEqual((channel.ident, channel.guid, channel.name, channel['URL']),
                             ('NewsFeedSite', guid, 'http://feeds.example.com/ä.xml',
                              'http://feeds.example.com/ä.xml'))
            self.assertEqual(channel.news, [])
            self.assertEqual(channel['GENERATOR'], 1)
            self.assertLessEqual(before - 1e-6, channel['ADDDATE'])
            self.assertLessEqual(channel['ADDDATE'], after + 1e-6)
            # Every node, the default views included, reads back to the bytes it came from.
            files = file_contents(data_dir)
            for node in data.walk():
                with self.subTest(node=node.name):
                    self.assertEqual(qs.node_file_bytes(node),
                                     files[os.path.join('Feeds', node.filename)])


def main():
    global CLI
    if len(sys.argv) < 2:
        sys.exit('usage: independent_files_test.py PATH_TO_QUILLSTREAM_CLI')
    CLI = sys.argv.pop(1)
    unittest.main()


if __name__ == '__main__':
    main()
