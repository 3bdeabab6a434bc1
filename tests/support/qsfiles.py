# tests/support/qsfiles.py: a second, independent reader and writer of the program's data
# folder, written in plain Python so that tests can build data folders byte by byte and check
# what the program wrote without going through its own storage code.
#
# Three layers:
# - Reader / Writer: the tagged value stream (one tag byte, then the payload; little-endian).
#   Reader.read_any() reads any value into a Value that Writer.write_any() writes back to the
#   same bytes, so unknown keys survive a read and a write.
# - Record: an object of the stream (a list of named values) with a schema that names its
#   known keys in the order the program writes them and how each one is written and read.
# - Node, NewsItem, DataFolder: the channel trees (the *.qsw tree files with their header and
#   the node files Feeds/{GUID}.qsn holding the node properties and the news).
import datetime
import math
import os
import struct
import uuid

# Tags of the value stream.
NULL = 0
LIST = 1
INT8 = 2
INT16 = 3
INT32 = 4
EXTENDED = 5
STRING = 6
IDENT = 7
FALSE = 8
TRUE = 9
BINARY = 10
SET = 11
LONGSTRING = 12
NIL = 13
COLLECTION = 14
SINGLE = 15
CURRENCY = 16
DATE = 17
WIDESTRING = 18
INT64 = 19
UTF8STRING = 20

TAG_NAMES = {
    NULL: 'Null', LIST: 'List', INT8: 'Int8', INT16: 'Int16', INT32: 'Int32',
    EXTENDED: 'Extended', STRING: 'String', IDENT: 'Ident', FALSE: 'False', TRUE: 'True',
    BINARY: 'Binary', SET: 'Set', LONGSTRING: 'LongString', NIL: 'Nil',
    COLLECTION: 'Collection', SINGLE: 'Single', CURRENCY: 'Currency', DATE: 'Date',
    WIDESTRING: 'WideString', INT64: 'Int64', UTF8STRING: 'Utf8String',
}

INTEGER_TAGS = (INT8, INT16, INT32)
NULL_GUID = uuid.UUID(int=0)
PROGRAM_VERSION = '1.9'
HEADER = 'Quillstream ' + PROGRAM_VERSION

# Day 0 of the stored date-times; the fraction of a day count is the time of day.
DATE_EPOCH = datetime.datetime(1899, 12, 30)

# The 8-bit code page used for texts of collection items (style names, filter texts).
CODE_PAGE = 'cp1252'


class FormatError(Exception):
    """A value of a kind the reading operation does not accept, or a truncated stream."""


def invalid():
    return FormatError('Invalid property value')


# ---------------------------------------------------------------------------------------------
# 80-bit extended float, by hand: 64-bit mantissa with an explicit integer bit, then a 16-bit
# word holding the sign (bit 15) and the exponent biased by 16383.

def encode_extended(x):
    x = float(x)
    sign = 0x8000 if math.copysign(1.0, x) < 0 else 0
    if math.isnan(x):
        return struct.pack('<QH', 0xC000000000000000, 0x7FFF | sign)
    if math.isinf(x):
        return struct.pack('<QH', 0x8000000000000000, 0x7FFF | sign)
    if x == 0:
        return struct.pack('<QH', 0, sign)
    fraction, exponent = math.frexp(abs(x))    # abs(x) = fraction * 2**exponent, 0.5 <= f < 1
    mantissa = int(fraction * (1 << 64))       # exact: a double has 53 significant bits
    return struct.pack('<QH', mantissa, (exponent - 1 + 16383) | sign)


def decode_extended(data):
    mantissa, word = struct.unpack('<QH', bytes(data))
    negative = bool(word & 0x8000)
    exponent = word & 0x7FFF
    if exponent == 0x7FFF:
        value = math.inf if (mantissa & 0x7FFFFFFFFFFFFFFF) == 0 else math.nan
    elif mantissa == 0:
        value = 0.0
    else:
        # An exponent of 0 is a denormal, scaled like the smallest normal exponent.
        shift = max(exponent, 1) - 16383 - 63
        try:
            value = math.ldexp(float(mantissa), shift)
        except OverflowError:
            value = math.inf
    return -value if negative else value


# ---------------------------------------------------------------------------------------------
# Dates and GUIDs.

def date_from_datetime(moment):
    delta = moment - DATE_EPOCH
    return delta.days + (delta.seconds + delta.microseconds / 1e6) / 86400.0


def datetime_from_date(days):
    """The moment of a day count, rounded to the millisecond as the program decodes it."""
    whole = math.floor(days)
    millis = round((days - whole) * 86400000)
    return DATE_EPOCH + datetime.timedelta(days=whole, milliseconds=millis)


def guid_text(guid):
    return '{' + str(guid or NULL_GUID).upper() + '}'


def guid_from_text(text):
    return uuid.UUID(text.strip().strip('{}'))


def guid_bytes(guid):
    """Data1, Data2 and Data3 little-endian, then Data4 as it is."""
    return (guid or NULL_GUID).bytes_le


# ---------------------------------------------------------------------------------------------
# Values read generically.

class Value:
    """One value of the stream: its tag and a payload in Python form.

    Integers, Currency: int. Extended, Date, Single: float. String, Ident, Binary, LongString,
    Utf8String: bytes. WideString: str. Set: list of bytes. List: list of Value.
    Collection: list of CollectionItem. Null, False, True, Nil and unknown tags: None.
    """

    __slots__ = ('tag', 'data')

    def __init__(self, tag, data=None):
        self.tag = tag
        self.data = data

    def __eq__(self, other):
        if not isinstance(other, Value) or self.tag != other.tag:
            return False
        if isinstance(self.data, float) and math.isnan(self.data):
            return isinstance(other.data, float) and math.isnan(other.data)
        return self.data == other.data

    def __repr__(self):
        name = TAG_NAMES.get(self.tag, 'Tag%d' % self.tag)
        return '%s(%r)' % (name, self.data) if self.data is not None else name


class CollectionItem:
    """An item of a collection: an optional order value and its (name, Value) properties."""

    __slots__ = ('order', 'props')

    def __init__(self, props=None, order=None):
        self.order = order
        self.props = list(props or [])

    def __eq__(self, other):
        return (isinstance(other, CollectionItem) and self.order == other.order
                and self.props == other.props)

    def __repr__(self):
        return 'CollectionItem(%r, order=%r)' % (self.props, self.order)

    def get(self, name, default=None):
        for key, value in self.props:
            if key == name:
                return value
        return default


# ---------------------------------------------------------------------------------------------
# The reader.

class Reader:
    def __init__(self, data, old_texts=False):
        self.data = bytes(data)
        self.pos = 0
        # While an old database (format 1.6 or older) is read, texts are 8-bit strings.
        self.old_texts = old_texts

    def at_end(self):
        return self.pos >= len(self.data)

    def _take(self, count):
        if count < 0 or self.pos + count > len(self.data):
            raise FormatError('Stream read error at offset %d' % self.pos)
        chunk = self.data[self.pos:self.pos + count]
        self.pos += count
        return chunk

    def _unpack(self, fmt):
        return struct.unpack(fmt, self._take(struct.calcsize(fmt)))[0]

    def _short(self):
        return self._take(self._take(1)[0])

    def _long(self):
        return self._take(self._unpack('<I'))

    def read_value(self):
        return self._take(1)[0]

    def next_value(self):
        if self.at_end():
            raise FormatError('Stream read error at offset %d' % self.pos)
        return self.data[self.pos]

    def end_of_list(self):
        return self.next_value() == NULL

    def check_value(self, tag):
        if self.next_value() != tag:
            self.skip_value()
            raise invalid()
        self.pos += 1

    def read_list_begin(self):
        self.check_value(LIST)

    def read_list_end(self):
        self.check_value(NULL)

    def _integer_payload(self, tag):
        if tag == INT8:
            return self._unpack('<b')
        if tag == INT16:
            return self._unpack('<h')
        if tag == INT32:
            return self._unpack('<i')
        raise invalid()

    def read_integer(self):
        return self._integer_payload(self.read_value())

    def read_int64(self):
        if self.next_value() == INT64:
            self.pos += 1
            return self._unpack('<q')
        return self.read_integer()

    def read_boolean(self):
        return self.read_value() == TRUE

    def read_ident(self):
        tag = self.read_value() & 0x7F
        if tag == IDENT:
            return self._short().decode('latin-1')
        names = {FALSE: 'False', TRUE: 'True', NIL: 'nil', NULL: 'Null'}
        if tag in names:
            return names[tag]
        raise invalid()

    def read_string(self):
        """The 8-bit text of String, LongString, WideString or Utf8String, as bytes."""
        tag = self.read_value()
        if tag == STRING:
            return self._short()
        if tag == LONGSTRING:
            return self._long()
        if tag == UTF8STRING:
            return self._long().decode('utf-8', 'replace').encode(CODE_PAGE, 'replace')
        if tag == WIDESTRING:
            return self._wide().encode(CODE_PAGE, 'replace')
        raise invalid()

    def _wide(self):
        count = self._unpack('<I')
        return self._take(2 * count).decode('utf-16-le', 'surrogatepass')

    def read_utf8(self):
        """A stored text: the UTF-8 bytes as held."""
        if self.old_texts:
            return self.read_string()
        tag = self.read_value()
        if tag == STRING:
            return self._short()
        if tag in (LONGSTRING, UTF8STRING):
            return self._long()
        if tag == WIDESTRING:
            return self._wide().encode('utf-8', 'surrogatepass')
        raise invalid()

    def read_guid(self, current=None):
        if self.next_value() != BINARY:
            raise invalid()
        self.pos += 1
        data = self._long()
        return uuid.UUID(bytes_le=data) if len(data) == 16 else current

    def read_any(self):
        """Reads one value of any tag."""
        tag = self.read_value()
        if tag in INTEGER_TAGS:
            return Value(tag, self._integer_payload(tag))
        if tag == INT64:
            return Value(tag, self._unpack('<q'))
        if tag == CURRENCY:
            return Value(tag, self._unpack('<q'))
        if tag == EXTENDED:
            return Value(tag, decode_extended(self._take(10)))
        if tag == DATE:
            return Value(tag, self._unpack('<d'))
        if tag == SINGLE:
            return Value(tag, self._unpack('<f'))
        if tag in (STRING, IDENT):
            return Value(tag, self._short())
        if tag in (BINARY, LONGSTRING, UTF8STRING):
            return Value(tag, self._long())
        if tag == WIDESTRING:
            return Value(tag, self._wide())
        if tag == SET:
            members = []
            while True:
                member = self._short()
                if not member:
                    return Value(tag, members)
                members.append(member)
        if tag == LIST:
            values = []
            while not self.end_of_list():
                values.append(self.read_any())
            self.pos += 1
            return Value(tag, values)
        if tag == COLLECTION:
            return Value(tag, self._collection_items())
        # Null, False, True, Nil have no payload; an unknown tag is taken as a bare tag.
        return Value(tag)

    def skip_value(self):
        self.read_any()

    def _collection_items(self):
        items = []
        while not self.end_of_list():
            order = None
            if self.next_value() in INTEGER_TAGS:
                order = self.read_any()
            self.read_list_begin()
            props = []
            while not self.end_of_list():
                props.append((self._short().decode('latin-1'), self.read_any()))
            self.read_list_end()
            items.append(CollectionItem(props, order))
        self.pos += 1
        return items

    def read_collection(self):
        """A collection after its tag: its items (the order values are kept, not used)."""
        return self._collection_items()

    def read_named_values(self):
        """An object: List, then (name, value) pairs until its Null.

        Values after the first one of a name, up to the next Ident or the end of the list,
        are skipped, as every object of the program does. A name followed directly by the
        next name or by the end gets None.
        """
        return [(name, values[0] if values else None)
                for name, values in self.read_named_value_runs()]

    def read_named_value_runs(self):
        """An object as (name, [every value up to the next name]) pairs: a channel kind may
        write more than one value after a name (a count, then a list)."""
        self.read_list_begin()
        runs = []
        while not self.end_of_list():
            name = self.read_ident()
            values = []
            while self.next_value() not in (NULL, IDENT):
                values.append(self.read_any())
            runs.append((name, values))
        self.read_list_end()
        return runs


# ---------------------------------------------------------------------------------------------
# The writer.

class Writer:
    def __init__(self):
        self.out = bytearray()

    def getvalue(self):
        return bytes(self.out)

    def write_value(self, tag):
        self.out.append(tag)

    def write_list_begin(self):
        self.write_value(LIST)

    def write_list_end(self):
        self.write_value(NULL)

    def write_integer(self, v):
        if -128 <= v <= 127:
            self.out += struct.pack('<Bb', INT8, v)
        elif -32768 <= v <= 32767:
            self.out += struct.pack('<Bh', INT16, v)
        else:
            self.out += struct.pack('<Bi', INT32, v)

    def write_float(self, x):
        self.write_value(EXTENDED)
        self.out += encode_extended(x)

    def write_date(self, x):
        self.out += struct.pack('<Bd', DATE, x)

    def write_str(self, text):
        """A bare short string (1-byte length), cut to 255 bytes."""
        data = text.encode('latin-1') if isinstance(text, str) else bytes(text)
        data = data[:255]
        self.out.append(len(data))
        self.out += data

    def write_ident(self, name):
        special = {'false': FALSE, 'true': TRUE, 'null': NULL, 'nil': NIL}
        if name.lower() in special:
            self.write_value(special[name.lower()])
        else:
            self.write_value(IDENT)
            self.write_str(name)

    def write_utf8(self, text):
        data = text_bytes(text)
        self.out += struct.pack('<BI', UTF8STRING, len(data))
        self.out += data

    def write_binary(self, data):
        self.out += struct.pack('<BI', BINARY, len(data))
        self.out += data

    def write_any(self, value):
        tag, data = value.tag, value.data
        if tag in INTEGER_TAGS:
            self.out += struct.pack({INT8: '<Bb', INT16: '<Bh', INT32: '<Bi'}[tag], tag, data)
        elif tag in (INT64, CURRENCY):
            self.out += struct.pack('<Bq', tag, data)
        elif tag == EXTENDED:
            self.write_float(data)
        elif tag == DATE:
            self.write_date(data)
        elif tag == SINGLE:
            self.out += struct.pack('<Bf', tag, data)
        elif tag in (STRING, IDENT):
            self.write_value(tag)
            self.write_str(data)
        elif tag in (BINARY, LONGSTRING, UTF8STRING):
            self.out += struct.pack('<BI', tag, len(data))
            self.out += data
        elif tag == WIDESTRING:
            units = data.encode('utf-16-le', 'surrogatepass')
            self.out += struct.pack('<BI', tag, len(units) // 2)
            self.out += units
        elif tag == SET:
            self.write_value(tag)
            for member in data:
                self.write_str(member)
            self.out.append(0)
        elif tag == LIST:
            self.write_list_begin()
            for element in data:
                self.write_any(element)
            self.write_list_end()
        elif tag == COLLECTION:
            self.write_collection(data)
        else:
            self.write_value(tag)

    def write_collection(self, items):
        """Tag 14, then each item (order value, List, bare-named properties, Null), Null."""
        self.write_value(COLLECTION)
        for item in items:
            if isinstance(item, CollectionItem):
                if item.order is not None:
                    self.write_any(item.order)
                props = item.props
            else:
                props = list(item)
            self.write_list_begin()
            for name, value in props:
                self.write_str(name)
                self.write_any(value if isinstance(value, Value) else published_value(value))
            self.write_list_end()
        self.write_list_end()

    # Named values, each left out at its default.
    def write_bool_prop(self, name, b):
        if b:
            self.write_ident(name)
            self.write_value(TRUE)

    def write_int_prop(self, name, v):
        if v:
            self.write_ident(name)
            self.write_integer(v)

    def write_float_prop(self, name, x):
        if x:
            self.write_ident(name)
            self.write_float(x)

    def write_date_prop(self, name, x):
        if x:
            self.write_ident(name)
            self.write_date(x)

    def write_text_prop(self, name, text):
        if text:
            self.write_ident(name)
            self.write_utf8(text)

    def write_bytes_prop(self, name, data):
        if data:
            self.write_ident(name)
            self.write_binary(bytes(data))

    def write_guid_prop(self, name, guid):
        if guid is not None and guid != NULL_GUID:
            self.write_ident(name)
            self.write_binary(guid_bytes(guid))


def text_bytes(text):
    if isinstance(text, str):
        return text.encode('utf-8', 'surrogateescape')
    return bytes(text)


def text_of(data):
    return data.decode('utf-8', 'surrogateescape')


def published_value(obj):
    """The Value a published property of a collection item is written as."""
    if isinstance(obj, bool):
        return Value(TRUE if obj else FALSE)
    if isinstance(obj, int):
        tag = INT8 if -128 <= obj <= 127 else INT16 if -32768 <= obj <= 32767 else INT32
        return Value(tag, obj)
    if isinstance(obj, float):
        return Value(EXTENDED, obj)
    if isinstance(obj, (list, tuple)):
        return Value(COLLECTION, [item if isinstance(item, CollectionItem)
                                  else CollectionItem(item) for item in obj])
    text = obj if isinstance(obj, str) else bytes(obj).decode(CODE_PAGE, 'replace')
    utf8 = text.encode('utf-8', 'surrogatepass')
    units = len(text.encode('utf-16-le', 'surrogatepass')) // 2
    if len(utf8) < 2 * units:
        if text.isascii():
            return Value(STRING, utf8) if len(utf8) <= 255 else Value(LONGSTRING, utf8)
        return Value(UTF8STRING, utf8)
    return Value(WIDESTRING, text)


# ---------------------------------------------------------------------------------------------
# Decoding a generically read value the way the program's reading operations do.

def value_to_integer(value):
    if value is None or value.tag not in INTEGER_TAGS:
        raise invalid()
    return value.data


def value_to_float(value):
    if value is not None and value.tag == EXTENDED:
        return value.data
    if value is not None and value.tag == INT64:
        return float(value.data)
    return float(value_to_integer(value))


def value_to_date(value):
    if value is not None and value.tag == DATE:
        return value.data
    if value is not None and value.tag == INT64:
        return float(value.data)
    return float(value_to_integer(value))


def value_to_boolean(value):
    return value is not None and value.tag == TRUE


def value_to_text(value):
    if value is None:
        raise invalid()
    if value.tag in (STRING, LONGSTRING, UTF8STRING):
        return text_of(value.data)
    if value.tag == WIDESTRING:
        return value.data
    raise invalid()


def value_to_bytes(value):
    if value is None or value.tag != BINARY:
        raise invalid()
    return value.data


def value_to_guid(value, current=None):
    data = value_to_bytes(value)
    return uuid.UUID(bytes_le=data) if len(data) == 16 else current


# ---------------------------------------------------------------------------------------------
# Records: objects with known keys.
#
# Kinds of keys: B Boolean (written when true), I integer (written when not 0), I1, I10, I50
# and I119 integers written when they differ from 1, 10, 50 and 119, F Extended (when not 0),
# D Date (when not 0), T UTF-8 text (when not empty), G GUID as 16 binary bytes (when not
# null), X binary bytes (when not empty), GT a GUID as braced text (always), RAW a value kept
# as read (written when present), and nested kinds: ACTIONS, NEWS, ATTACHMENTS, CATEGORIES,
# FILTER.

KIND_DEFAULTS = {'B': False, 'I': 0, 'I1': 1, 'I10': 10, 'I50': 50, 'I119': 119, 'F': 0.0,
                 'D': 0.0, 'T': '', 'G': NULL_GUID, 'X': b'', 'GT': NULL_GUID, 'RAW': None}

ACTIONS_SCHEMA = [
    ('F_READ', 'B'), ('F_FLAG', 'B'), ('F_OFFLINEHTML', 'B'), ('F_WATCH', 'B'),
    ('F_DELETED', 'B'), ('CG_COLORS', 'B'), ('CG_NAME', 'T'), ('SF_SHOWPOPUP', 'B'),
    ('SF_SUMMARY', 'B'), ('SF_SHOWTICKER', 'B'), ('SF_PLAYSOUND', 'B'),
    ('SF_PLAYSOUNDFILENAME', 'T'), ('SF_PRONOUNCE', 'B'), ('ENC_DOWNLOAD', 'B'),
    ('FAV_COPY', 'B'), ('FAV_NAME', 'G'), ('OUT_COPY', 'B'), ('OUT_NAME', 'G'),
    ('EMAIL_SEND', 'B'), ('EMAIL_TO', 'T'), ('EMAIL_ASATT', 'B'), ('PRN_MESSAGE', 'B'),
    ('PRG_RUN', 'B'), ('PRG_COMMAND', 'T'), ('PRG_MIN', 'B'), ('PRG_WAIT', 'B'),
]

ATTACHMENT_SCHEMA = [('URL', 'T'), ('MIMETYPE', 'T'), ('SIZE', 'I'), ('GUID', 'T')]
CATEGORY_SCHEMA = [('ID', 'T'), ('NAME', 'T'), ('URL', 'T'), ('DATA', 'T'), ('PRIM', 'B')]
FILTER_SCHEMA = [('SCOPE', 'X'), ('CONDITIONS', 'RAW'), ('AND', 'B')]

NEWS_ITEM_SCHEMA = [
    ('GUID', 'G'), ('ID', 'I'), ('FLAGS', 'I'), ('COLOR', 'T'), ('CRTDATE', 'F'),
    ('MDFDATE', 'F'), ('RCVDATE', 'F'), ('LSNDATE', 'F'), ('LRDDATE', 'F'), ('ENCODING', 'T'),
    ('NUMBER', 'I'), ('TITLE', 'T'), ('TITLEENC', 'T'), ('AUTHOR', 'T'), ('AUTHORENC', 'T'),
    ('TO', 'T'), ('DEPARTMENT', 'T'), ('SECTION', 'T'), ('COMMENTS', 'T'), ('URL', 'T'),
    ('BASEURL', 'T'), ('IMGURL', 'T'), ('WFWCOMMENT', 'T'), ('WFWCOMMENTRSS', 'T'),
    ('WFWLASTMODIFIED', 'T'), ('WFWETAG', 'T'), ('MESSAGE-ID', 'T'), ('ISPERMALINK', 'B'),
    ('POSTID', 'T'), ('REFERENCES', 'T'), ('SIZE', 'I'), ('COPYRIGHT', 'T'), ('DESC', 'T'),
    ('HTML', 'T'), ('PARENT', 'I'), ('ATTACHMENTS', 'ATTACHMENTS'),
    ('CATEGORIES', 'CATEGORIES'),
]

SITE_SCHEMA = [
    ('URL', 'T'), ('SLASTMODIFIED', 'T'), ('ETAG', 'T'), ('PUBLISHED', 'T'), ('LOGON', 'B'),
    ('USER', 'T'), ('PASSWORD2', 'X'), ('TITLE', 'T'), ('LINK', 'T'), ('DESC', 'T'),
    ('LANG', 'T'), ('WEBMASTER', 'T'), ('MANAGINGEDITOR', 'T'), ('CATEGORY', 'T'),
    ('COPYRIGHT', 'T'), ('CHANNELGENERATOR', 'T'), ('DOCS', 'T'), ('IMGLINK', 'T'),
    ('IMGURL', 'T'), ('IMGTITLE', 'T'), ('IMGDESC', 'T'), ('DELETENEWS', 'B'),
    ('DELETEREADNEWS', 'B'), ('DELETEBY', 'I'), ('STOREDAYS', 'I10'), ('STORENUM', 'I50'),
    ('AUTOREAD', 'B'), ('AUTOREADDAYS', 'I'), ('ENCODING', 'T'), ('SERVERRESPONSE', 'B'),
    ('CHARSET', 'I1'), ('USERTL', 'B'), ('LANGID', 'I'), ('POST', 'B'),
    ('ICONLASTCHECKED', 'F'), ('ICONURL', 'T'), ('ICONETAG', 'T'), ('ICONLASTMOD', 'T'),
]

NODE_SCHEMA = [
    ('NAME', 'T'), ('NAMERTL', 'B'), ('STYLE', 'T'), ('EXPANDED', 'B'), ('NOSYNC', 'B'),
    ('ACTIONS', 'ACTIONS'), ('PSCHEDULE', 'B'), ('PBLACKOUT', 'B'), ('ADDDATE', 'F'),
    ('REMDATE', 'F'), ('LRDDATE', 'F'), ('RDCOUNTER', 'I'), ('USEOWNCOLUMNS', 'B'),
    ('GLOBALCCOLUMNSGUID', 'GT'), ('NEWSGUID', 'G'),
    ('CHECK', 'B'), ('CHECKATSTART', 'B'), ('CHECKINTERVAL', 'F'), ('LASTCHECKED', 'F'),
    ('LASTUPDATED', 'F'), ('BLACKOUT', 'B'), ('SKIPDAYS', 'I'), ('SKIPHOURS', 'I'),
    ('TTL', 'I'), ('USKIPDAYS', 'I'), ('USKIPHOURS', 'I'), ('UTTL', 'I'),
    ('COLUMNS_SECTIONSORDER', 'T'), ('COLUMNS_SORTSECTION', 'I'),
]

CONTAINER_SCHEMA = [('GENERATOR', 'I'), ('PURGEDATE', 'I'), ('LNADATE', 'D'), ('NEWS', 'NEWS')]

FEED_LIST_SCHEMA = [
    ('TITLE', 'T'), ('URL', 'T'), ('PORT', 'I119'), ('USESSL', 'B'), ('SLASTMODIFIED', 'T'),
    ('ETAG', 'T'), ('CACHE', 'T'), ('LOGON', 'B'), ('USER', 'T'), ('PASSWORD2', 'X'),
]

FOLDER_SCHEMA = [('SYNDICATE', 'B')] + NODE_SCHEMA
SITE_NODE_SCHEMA = SITE_SCHEMA + NODE_SCHEMA
CONTAINER_NODE_SCHEMA = SITE_NODE_SCHEMA + CONTAINER_SCHEMA

# The schema of each stored class ident. The own keys of a channel kind (HOST of a newsgroup
# channel, FORMATS of an outgoing channel, ...) are kept as extras, before or after the known
# keys as they were stored.
CLASS_SCHEMAS = {
    'Folder': FOLDER_SCHEMA,
    'SmartFolder': FOLDER_SCHEMA + [('POPULATE', 'I'), ('FILTER', 'FILTER')],
    'Site': SITE_NODE_SCHEMA,
    'HTTPSite': SITE_NODE_SCHEMA,
    'WeblogSite': SITE_NODE_SCHEMA,
    'NewsContainer': CONTAINER_NODE_SCHEMA,
    'NewsHolder': CONTAINER_NODE_SCHEMA,
    'NNTPSite': CONTAINER_NODE_SCHEMA,
    'SearchSite': CONTAINER_NODE_SCHEMA,
    'OutgoingSite': CONTAINER_NODE_SCHEMA,
    'NewsFeedSite': [('RESOLVEURLS', 'B'), ('EQUALNAME', 'B')] + CONTAINER_NODE_SCHEMA,
    'FeedList': FEED_LIST_SCHEMA + NODE_SCHEMA,
}
FOLDER_IDENTS = ('Folder', 'SmartFolder')

# The retention limits (STOREDAYS, STORENUM) are left out at the values a reset gives them
# (10 days, 50 items), not at 0, so that a channel set to keep 0 days or 0 items reads back
# with 0 instead of falling back to the reset values.
#
# Values a node holds after Reset where they differ from the default of their kind (and so
# what reading gives for an absent key); the number generator of a feed channel starts at 1.
CLASS_RESET = {'NewsFeedSite': {'GENERATOR': 1}}


# Keyword spellings of stored keys that are no Python names.
KEY_ALIASES = {'message_id': 'MESSAGE-ID'}


class Record:
    """An object of the stream: known keys in `values`, unknown (name, Value) pairs in
    `extra`. A key that is absent has the value the object holds after a reset.

    An unknown name keeps every value stored after it: None for none, a Value for one, a
    tuple of Values for more. The first `leading` entries of `extra` stand before the known
    keys (the own keys a channel kind writes first), the others after them."""

    schema = ()
    reset_values = {}

    def __init__(self, **values):
        self.values = {}
        self.extra = []
        self.leading = 0
        self._kinds = dict(self.schema)
        for key, value in values.items():
            self[KEY_ALIASES.get(key, key.upper())] = value

    def kind(self, key):
        return self._kinds.get(key)

    def __getitem__(self, key):
        if key in self.values:
            return self.values[key]
        if key in self.reset_values:
            return self.reset_values[key]
        kind = self.kind(key)
        if kind in ('ATTACHMENTS', 'CATEGORIES', 'NEWS'):
            return []
        if kind == 'ACTIONS':
            return Actions()
        if kind in KIND_DEFAULTS:
            return KIND_DEFAULTS[kind]
        return None

    def __setitem__(self, key, value):
        self.values[key] = value

    def get(self, key):
        return self[key]

    # Reading.
    def read_from(self, reader, full=True):
        known_seen = False
        for name, values in reader.read_named_value_runs():
            if self.kind(name) is None:
                kept = None if not values else values[0] if len(values) == 1 else tuple(values)
                self.extra.append((name, kept))
                if not known_seen:
                    self.leading = len(self.extra)
                continue
            known_seen = True
            self.read_property(name, values[0] if values else None, full)
        return self

    def read_property(self, name, value, full=True):
        kind = self.kind(name)
        if kind is None:
            self.extra.append((name, value))
            return
        if value is None:
            return
        self.values[name] = decode_kind(kind, value, self.values.get(name), full)

    # Writing.
    def write_properties(self, writer):
        for name, value in self.extra[:self.leading]:
            write_extra(writer, name, value)
        for key, kind in self.schema:
            write_kind(writer, key, kind, self[key])
        for name, value in self.extra[self.leading:]:
            write_extra(writer, name, value)

    def write_to(self, writer):
        writer.write_list_begin()
        self.write_properties(writer)
        writer.write_list_end()


def write_extra(writer, name, value):
    writer.write_ident(name)
    for element in value if isinstance(value, tuple) else () if value is None else (value,):
        writer.write_any(element)


def encode_password2(password, key):
    """A stored password: the key byte (0 to 254), the length as 32-bit little-endian, then
    each byte of the UTF-8 password combined with the key by exclusive or."""
    data = text_bytes(password)
    return bytes([key]) + struct.pack('<I', len(data)) + bytes(b ^ key for b in data)


def decode_password2(stored):
    key, length = stored[0], struct.unpack('<I', stored[1:5])[0]
    return text_of(bytes(b ^ key for b in stored[5:5 + length]))


class Actions(Record):
    schema = ACTIONS_SCHEMA


class Attachment(Record):
    schema = ATTACHMENT_SCHEMA


class Category(Record):
    schema = CATEGORY_SCHEMA


class Filter(Record):
    schema = FILTER_SCHEMA


class NewsItem(Record):
    schema = NEWS_ITEM_SCHEMA

    def __init__(self, **values):
        values.setdefault('guid', uuid.uuid4())
        super().__init__(**values)

    guid = property(lambda self: self['GUID'])
    title = property(lambda self: self['TITLE'])
    url = property(lambda self: self['URL'])
    flags = property(lambda self: self['FLAGS'])

    def is_visible(self):
        return not self['FLAGS'] & (FLAG_DELETED | FLAG_SYNC_MARK)

    def is_unread(self):
        return bool(self['FLAGS'] & FLAG_UNREAD)


FLAG_LOADED = 0x0001
FLAG_UNREAD = 0x0002
FLAG_ERASED = 0x0004
FLAG_OFFLINE = 0x0008
FLAG_ATTACHMENTS_QUEUED = 0x0010
FLAG_FLAGGED = 0x0020
FLAG_ERROR = 0x0040
FLAG_DELETED = 0x0080
FLAG_WATCH = 0x0100
FLAG_SYNC_MARK = 0x0200


def read_record_list(value, record_class, full=True):
    """A List of nested object lists, decoded into records (an unreadable element is
    dropped)."""
    records = []
    if value.tag != LIST:
        raise invalid()
    for element in value.data:
        if element.tag != LIST:
            continue
        record = record_class()
        for name, inner in pairs_of(element):
            record.read_property(name, inner, full)
        records.append(record)
    return records


def pairs_of(value):
    """The (name, first value) pairs of an object read generically as a List value."""
    pairs = []
    elements = value.data
    i = 0
    while i < len(elements):
        name_value = elements[i]
        i += 1
        name = ident_text(name_value)
        if name is None:
            continue
        first = None
        if i < len(elements) and elements[i].tag != IDENT:
            first = elements[i]
            i += 1
        while i < len(elements) and elements[i].tag != IDENT:
            i += 1
        pairs.append((name, first))
    return pairs


def ident_text(value):
    if value.tag == IDENT:
        return value.data.decode('latin-1')
    return None


def decode_kind(kind, value, current, full):
    if kind == 'B':
        return value_to_boolean(value)
    if kind in ('I', 'I1', 'I10', 'I50', 'I119'):
        return value_to_integer(value)
    if kind == 'F':
        return value_to_float(value)
    if kind == 'D':
        return value_to_date(value)
    if kind == 'T':
        return value_to_text(value)
    if kind == 'G':
        return value_to_guid(value, current)
    if kind == 'X':
        return value_to_bytes(value)
    if kind == 'GT':
        return guid_from_text(value_to_text(value))
    if kind == 'RAW':
        return value
    if kind == 'ACTIONS':
        actions = Actions()
        if value.tag == LIST:
            for name, inner in pairs_of(value):
                actions.read_property(name, inner)
        return actions
    if kind == 'FILTER':
        if value.tag != LIST:
            raise invalid()
        filt = Filter()
        for name, inner in pairs_of(value):
            filt.read_property({'CRIT': 'CONDITIONS', 'CAND': 'AND'}.get(name, name), inner)
        return filt
    if kind == 'NEWS':
        return read_record_list(value, NewsItem, full) if full else current
    if kind == 'ATTACHMENTS':
        return read_record_list(value, Attachment)
    if kind == 'CATEGORIES':
        return read_record_list(value, Category)
    raise ValueError('unknown kind ' + kind)


def write_kind(writer, key, kind, value):
    if kind == 'B':
        writer.write_bool_prop(key, value)
    elif kind == 'I':
        writer.write_int_prop(key, value)
    elif kind in ('I1', 'I10', 'I50', 'I119'):
        if value != KIND_DEFAULTS[kind]:
            writer.write_ident(key)
            writer.write_integer(value)
    elif kind == 'F':
        writer.write_float_prop(key, value)
    elif kind == 'D':
        writer.write_date_prop(key, value)
    elif kind == 'T':
        writer.write_text_prop(key, value)
    elif kind == 'G':
        writer.write_guid_prop(key, value)
    elif kind == 'X':
        writer.write_bytes_prop(key, value)
    elif kind == 'GT':
        writer.write_ident(key)
        writer.write_utf8(guid_text(value))
    elif kind == 'RAW':
        if value is not None and not (value.tag == COLLECTION and not value.data):
            writer.write_ident(key)
            writer.write_any(value)
    elif kind in ('ACTIONS', 'FILTER'):
        writer.write_ident(key)
        value.write_to(writer)
    elif kind in ('NEWS', 'ATTACHMENTS', 'CATEGORIES'):
        if value:
            writer.write_ident(key)
            writer.write_list_begin()
            for record in value:
                record.write_to(writer)
            writer.write_list_end()
    else:
        raise ValueError('unknown kind ' + kind)


# ---------------------------------------------------------------------------------------------
# Nodes and trees.

class Node(Record):
    """A node of a channel tree: its class ident, its GUID (which names its node file), its
    properties, its children (folders) and its news (containers)."""

    def __init__(self, ident='Folder', guid=None, children=None, news=None, **values):
        self.ident = ident
        self.schema = CLASS_SCHEMAS.get(ident, NODE_SCHEMA)
        self.reset_values = dict(CLASS_RESET.get(ident, {}))
        super().__init__(**values)
        self.guid = guid or uuid.uuid4()
        self.filename = None
        self.children = list(children or [])
        if news is not None:
            self['NEWS'] = list(news)

    name = property(lambda self: self['NAME'])
    news = property(lambda self: self['NEWS'])

    def is_folder(self):
        return self.ident in FOLDER_IDENTS

    def node_file_name(self):
        return self.filename or guid_text(self.guid) + '.qsn'

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find(self, name):
        for node in self.walk():
            if node.name == name:
                return node
        return None

    def visible_news(self):
        return [item for item in self['NEWS'] if item.is_visible()]

    def total_count(self):
        if self.is_folder():
            return sum(child.total_count() for child in self.children)
        return len(self.visible_news())

    def unread_count(self):
        if self.is_folder():
            return sum(child.unread_count() for child in self.children)
        return sum(1 for item in self.visible_news() if item.is_unread())

    def __repr__(self):
        return 'Node(%s %r %s)' % (self.ident, self.name, guid_text(self.guid))


def node_file_bytes(node):
    """The content of a node file: the node's properties in one list."""
    writer = Writer()
    node.write_to(writer)
    return writer.getvalue()


def read_node_file(data, node, full=True):
    node.read_from(Reader(data), full)
    return node


def write_tree_node(writer, node, inline=False):
    writer.write_list_begin()
    if inline:
        node.write_properties(writer)
    else:
        writer.write_ident('FILENAME')
        writer.write_utf8(node.node_file_name())
    if node.is_folder():
        writer.write_ident('ITEMS')
        writer.write_list_begin()
        for child in node.children:
            writer.write_ident(child.ident)
            write_tree_node(writer, child, inline)
        writer.write_list_end()
    writer.write_list_end()


def tree_file_bytes(root, inline=False, version=PROGRAM_VERSION):
    writer = Writer()
    writer.write_ident('Quillstream ' + version)
    write_tree_node(writer, root, inline)
    return writer.getvalue()


def parse_version(header):
    """(major, minor) of a header: the text after its last blank."""
    text = header.rsplit(' ', 1)[-1] if ' ' in header else header
    if '.' not in text:
        return 1, 0
    major, minor = text.split('.', 1)
    major = int(major) if major.strip().isdigit() else 1
    minor = int(minor) if minor.strip().isdigit() else 0
    return major, minor


class TreeFile:
    """A tree file as read: its header, version, and root with the FILENAMEs of the nodes."""

    def __init__(self, header, root):
        self.header = header
        self.version = parse_version(header)
        self.root = root


def read_tree(data, load_node_file=None, full=True):
    """Reads a tree file. load_node_file(node) is called for every node with a FILENAME
    (after its children are read) and fills the node from its node file."""
    old = parse_version_from(data) <= (1, 6)
    reader = Reader(data, old_texts=old)
    header = reader.read_ident()
    root = Node('Folder', guid=NULL_GUID)
    _read_tree_node(reader, root, load_node_file, full)
    return TreeFile(header, root)


def parse_version_from(data):
    return parse_version(Reader(data).read_ident())


def _read_tree_node(reader, node, load_node_file, full):
    reader.read_list_begin()
    while not reader.end_of_list():
        name = reader.read_ident()
        if name == 'FILENAME':
            node.filename = text_of(reader.read_utf8())
            stem = os.path.splitext(node.filename)[0]
            try:
                node.guid = guid_from_text(stem)
            except ValueError:
                pass
        elif name == 'ITEMS':
            reader.read_list_begin()
            while not reader.end_of_list():
                ident = reader.read_ident()
                child = Node(ident, guid=NULL_GUID)
                _read_tree_node(reader, child, load_node_file, full)
                node.children.append(child)
            reader.read_list_end()
        else:
            # A property written inline (an exported channel file).
            value = reader.read_any() if reader.next_value() not in (NULL, IDENT) else None
            node.read_property(name, value, full)
        while reader.next_value() not in (NULL, IDENT):
            reader.skip_value()
    reader.read_list_end()
    if node.filename and load_node_file is not None:
        load_node_file(node)


# ---------------------------------------------------------------------------------------------
# The data folder.

ROOTS = (
    ('Channels', 'news.qsw'),
    ('My Blogs', 'weblogs.qsw'),
    ('Favourites', 'favourites.qsw'),
    ('Outgoing', 'outgoing.qsw'),
    ('Views', 'views.qsw'),
)


class DataFolder:
    """The five channel trees of a data folder, keyed by root name."""

    def __init__(self, roots=None):
        self.roots = dict(roots or {})
        self.headers = {}

    def root(self, name):
        return self.roots[name]

    @classmethod
    def empty(cls):
        folder = cls()
        for name, _ in ROOTS:
            folder.roots[name] = Node('Folder', name=name)
        return folder

    @classmethod
    def read(cls, path, full=True):
        folder = cls()
        feeds = os.path.join(path, 'Feeds')

        def load(node):
            with open(os.path.join(feeds, node.filename), 'rb') as f:
                read_node_file(f.read(), node, full)

        for name, file_name in ROOTS:
            with open(os.path.join(path, file_name), 'rb') as f:
                tree = read_tree(f.read(), load, full)
            folder.roots[name] = tree.root
            folder.headers[name] = tree.header
        return folder

    def write(self, path, version=PROGRAM_VERSION):
        feeds = os.path.join(path, 'Feeds')
        os.makedirs(feeds, exist_ok=True)
        for name, file_name in ROOTS:
            root = self.roots[name]
            for node in root.walk():
                with open(os.path.join(feeds, node.node_file_name()), 'wb') as f:
                    f.write(node_file_bytes(node))
            with open(os.path.join(path, file_name), 'wb') as f:
                f.write(tree_file_bytes(root, version=version))

    def walk(self):
        for name, _ in ROOTS:
            if name in self.roots:
                yield from self.roots[name].walk()


def dump(data, indent=0):
    """A readable listing of a stream, for debugging."""
    reader = Reader(data)
    lines = []
    while not reader.at_end():
        lines.append(_dump_value(reader.read_any(), indent))
    return '\n'.join(lines)


def _dump_value(value, indent):
    pad = '  ' * indent
    if value.tag == LIST:
        inner = [_dump_value(v, indent + 1) for v in value.data]
        return '\n'.join([pad + '['] + inner + [pad + ']'])
    return pad + repr(value)


if __name__ == '__main__':
    import sys
    with open(sys.argv[1], 'rb') as stream:
        print(dump(stream.read()))
