// PlaceObject 1-3, frame actions and buttons.
#include "flash/swf/tag_parsers.h"

namespace fw::swf {

namespace {

// CLIPACTIONS: the event flags are two bytes in SWF5 files and four from SWF6.
void ReadClipActions(ByteReader& r, PlaceObject& p, ParseContext& ctx) {
    // The width of each event-flags field depends on the file version, so every flags read goes
    // through the lambda.
    const bool wide = ctx.Version() >= 6;
    auto flags = [&]() -> std::uint32_t {
        if (!wide) return r.U16();
        // When fewer than four bytes are left in a wide file, the last two are read as the flags.
        // If nothing is left, the result is 0, which ends the loop instead of throwing.
        if (r.Remaining() < 4) return r.Remaining() >= 2 ? r.U16() : 0;  // short end marker
        return r.U32();
    };
    r.U16();  // reserved
    flags();  // union of all events
    for (;;) {
        const std::uint32_t events = flags();
        if (events == 0) break;
        const std::uint32_t size = r.U32();
        ClipAction a;
        a.events = events;
        // A size larger than what is left is clamped to the remaining bytes, so a final record
        // takes the rest of the tag instead of throwing.
        auto body = r.Bytes(std::min<std::size_t>(size, r.Remaining()));
        if ((events & 0x20000) && !body.empty()) {  // KeyPress: key code counted in the size
            a.keyCode = body[0];
            body = body.subspan(1);
        }
        // The action bytes are copied raw, not decoded, and CopyActionCode charges them to ctx.
        a.code = CopyActionCode(body, ctx);
        ctx.Charge(sizeof a);
        p.clipActions.push_back(std::move(a));
    }
}

}  // namespace

// Copies the bytes into a shared immutable vector. Before allocating, it charges ctx for the
// payload plus the vector object itself.
ActionCode CopyActionCode(std::span<const std::uint8_t> bytes, ParseContext& ctx) {
    ctx.Charge(bytes.size() + sizeof(std::vector<std::uint8_t>));
    return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

PlaceObject ReadPlaceObject(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    PlaceObject p;
    // PlaceObject has fixed fields, and only its closing color transform is optional. Because the
    // assignment happens only after a full read, a truncated transform leaves the default in
    // place.
    if (code == tag::PlaceObject) {
        p.version = 1;
        p.characterId = r.U16();
        p.depth = r.U16();
        p.matrix = r.ReadMatrix();
        if (r.Remaining() > 0) {
            try {
                p.colorTransform = r.ReadColorTransform(false);
            } catch (const TruncatedData&) {}
        }
        return p;
    }
    // Any code other than PlaceObject3 is read as version 2. Only version 3 has the second flag
    // byte; for version 2, f2 is 0, so every f2 test below fails.
    p.version = code == tag::PlaceObject3 ? 3 : 2;
    const std::uint8_t f1 = r.U8();
    const std::uint8_t f2 = p.version == 3 ? r.U8() : 0;
    p.depth = r.U16();
    p.move = (f1 & 0x01) != 0;
    const bool hasCharacter = (f1 & 0x02) != 0;
    const bool hasImage = (f2 & 0x10) != 0;
    // The class name is read when its flag is set, or when the image flag appears without a
    // character id. It comes before the character id in the stream.
    if ((f2 & 0x08) || (hasImage && !hasCharacter)) p.className = r.String();
    if (hasCharacter) p.characterId = r.U16();
    // The optional fields follow in flag-bit order, 0x04 through 0x40, and each read starts where
    // the previous one ended, so this order must be kept.
    if (f1 & 0x04) p.matrix = r.ReadMatrix();
    if (f1 & 0x08) p.colorTransform = r.ReadColorTransform(true);
    if (f1 & 0x10) p.ratio = r.U16();
    if (f1 & 0x20) p.name = r.String();
    if (f1 & 0x40) p.clipDepth = r.U16();
    if (p.name) ctx.Charge(p.name->size());
    const bool hasClipActions = (f1 & 0x80) != 0;
    if (p.version == 3) {
        // Optional tail: files end the tag early, and an unknown filter hides the rest.
        try {
            // If the filters throw, the blend mode, caching, visibility and background reads that
            // follow are skipped and keep their defaults.
            if (f2 & 0x01) ReadFilters(r, ctx, p.filters.emplace());
            if (f2 & 0x02) p.blendMode = r.U8();
            if (f2 & 0x04) {
                // Some files end the tag before the value: the flag alone turns caching on.
                p.cacheAsBitmap = true;
                p.cacheAsBitmap = r.U8() != 0;
            }
            if (f2 & 0x20) p.visible = r.U8() != 0;
            if (f2 & 0x40) p.opaqueBackground = r.ReadRgba();
        } catch (const SwfError&) {}
    }
    // Clip actions are read last, after every other optional field, and a truncation inside them
    // keeps the actions already pushed.
    if (hasClipActions) {
        try {
            ReadClipActions(r, p, ctx);
        } catch (const TruncatedData&) {}  // the records read so far still run
    }
    return p;
}

namespace {

// Each payload is decoded in its own reader bounded to its declared length, so a malformed payload
// cannot reach into the next action. A truncation inside it sets Unsupported, and codes outside
// the switch get no op here.
Action ParseAction(std::uint8_t code, std::span<const std::uint8_t> payload, ParseContext& ctx) {
    Action a;
    a.code = code;
    ByteReader p(payload);
    try {
        switch (code) {
        case 0x04:
            a.op = ActionOp::NextFrame;
            break;
        case 0x05:
            a.op = ActionOp::PreviousFrame;
            break;
        case 0x06:
            a.op = ActionOp::Play;
            break;
        case 0x07:
            a.op = ActionOp::Stop;
            break;
        case 0x08:
        case 0x09:
            a.op = ActionOp::Ignored;
            break;
        case 0x17:
            a.op = ActionOp::Pop;
            break;
        case 0x20:
            a.op = ActionOp::SetTarget2;
            break;
        case 0x81:
            a.frame = p.U16();
            a.op = ActionOp::GotoFrame;
            break;
        case 0x83:
            a.op = ActionOp::GetUrl;
            break;
        case 0x8A:
            a.frame = p.U16();
            a.op = ActionOp::WaitForFrame;
            break;
        case 0x8B:
            a.text = p.String();
            a.op = ActionOp::SetTarget;
            break;
        case 0x8C:
            a.text = p.String();
            a.op = ActionOp::GotoLabel;
            break;
        case 0x8D:
            a.op = ActionOp::WaitForFrame2;
            break;
        case 0x88: {
            // The count is honoured only as far as the payload lasts; reading past it throws, and
            // the action becomes Unsupported.
            const unsigned count = p.U16();
            for (unsigned i = 0; i < count; ++i) {
                a.pool.push_back(p.String());
                ctx.Charge(sizeof(std::string) + a.pool.back().size());
            }
            a.op = ActionOp::ConstantPool;
            break;
        }
        case 0x96:
            // Values are read until the payload ends, and each one is charged before its type byte
            // is read.
            while (!p.AtEnd()) {
                ctx.Charge(sizeof(PushValue));
                const std::uint8_t type = p.U8();
                switch (type) {
                case 0:
                    a.values.emplace_back(p.String());
                    break;
                case 1:
                    a.values.emplace_back(static_cast<double>(p.F32()));
                    break;
                case 2:
                    a.values.emplace_back(PushNull{});
                    break;
                case 3:
                    a.values.emplace_back(PushUndefined{});
                    break;
                case 4:
                    a.values.emplace_back(PushRegister{p.U8()});
                    break;
                case 5:
                    a.values.emplace_back(p.U8() != 0);
                    break;
                case 6:
                    a.values.emplace_back(p.F64SwappedHalves());
                    break;
                case 7:
                    a.values.emplace_back(static_cast<double>(p.S32()));
                    break;
                case 8:
                    // Types 8 and 9 both give a constant-pool index, one and two bytes wide.
                    a.values.emplace_back(PushConstant{p.U8()});
                    break;
                case 9:
                    a.values.emplace_back(PushConstant{p.U16()});
                    break;
                default:
                    return a;  // unknown push type: leave as unsupported
                }
            }
            a.op = ActionOp::Push;
            break;
        case 0x9F: {
            const std::uint8_t flags = p.U8();
            a.play = (flags & 0x01) != 0;
            // The scene bias is read only when flag bit 0x02 is set; otherwise sceneBias keeps its
            // default.
            if (flags & 0x02) a.sceneBias = p.U16();
            a.op = ActionOp::GotoFrame2;
            break;
        }
        default:
            break;
        }
    } catch (const TruncatedData&) {
        a.op = ActionOp::Unsupported;
    }
    return a;
}

}  // namespace

// Reads actions until a zero code or the end of the data. Codes from 0x80 up carry a 16-bit length
// and a payload; lower codes have none, so ParseAction gets an empty span.
ActionList ReadActions(ByteReader& r, ParseContext& ctx) {
    ActionList list;
    try {
        while (!r.AtEnd()) {
            const std::uint8_t code = r.U8();
            if (code == 0) break;
            std::span<const std::uint8_t> payload;
            // The length is read first, then that many bytes. A length beyond the data throws and
            // ends the list.
            if (code >= 0x80) payload = r.Bytes(r.U16());
            ctx.Charge(sizeof(Action));
            list.push_back(ParseAction(code, payload, ctx));
        }
    } catch (const TruncatedData&) {
        // a damaged action ends its block; what came before still runs
        Action a;
        // The trailing Unsupported entry lets the caller see that the block was cut short.
        a.op = ActionOp::Unsupported;
        list.push_back(a);
    }
    return list;
}

void ReadButtonRecords(ByteReader& r, Button& b, ParseContext& ctx);

Button ReadButton(ByteReader& r, std::uint16_t code, ParseContext& ctx) {
    Button b;
    // DefineButton2 adds a flags byte and an action offset before the records. Any other code is
    // read as DefineButton.
    b.version = code == tag::DefineButton2 ? 2 : 1;
    b.id = r.U16();
    if (b.version == 2) {
        b.trackAsMenu = (r.U8() & 0x01) != 0;
        r.U16();  // offset of the condition actions, which a drawing-only player ignores
    }
    try {
        // Any SwfError only ends record reading, with a warning; the records already pushed stay
        // in the button.
        ReadButtonRecords(r, b, ctx);
    } catch (const SwfError&) {
        ctx.Warn("button " + std::to_string(b.id) + ": records end early");
    }
    return b;
}

void ReadButtonRecords(ByteReader& r, Button& b, ParseContext& ctx) {
    for (;;) {
        const std::uint8_t flags = r.U8();
        // A zero flags byte ends the list.
        if (flags == 0) break;
        ButtonRecord rec;
        // Bits 0x01 to 0x08 pick the up, over, down and hit-test states. Bits 0x10 and 0x20 are
        // consulted only for DefineButton2.
        rec.up = flags & 0x01;
        rec.over = flags & 0x02;
        rec.down = flags & 0x04;
        rec.hitTest = flags & 0x08;
        rec.characterId = r.U16();
        rec.depth = r.U16();
        rec.matrix = r.ReadMatrix();
        if (b.version == 2) {
            rec.colorTransform = r.ReadColorTransform(true);
            // The color transform is read unconditionally for DefineButton2, while filters and
            // blend mode are read only when their flag bits are set.
            if (flags & 0x10) ReadFilters(r, ctx, rec.filters);
            if (flags & 0x20) rec.blendMode = r.U8();
        }
        ctx.Charge(sizeof rec);
        b.records.push_back(rec);
    }
}

// Pairs transforms with records by position, so the nth transform goes to the nth record. It stops
// when the data runs out, and later records keep their existing transform.
void ApplyButtonCxform(Button& button, ByteReader& r) {
    for (ButtonRecord& rec : button.records) {
        if (r.AtEnd()) break;
        rec.colorTransform = r.ReadColorTransform(false);
    }
}

}  // namespace fw::swf
