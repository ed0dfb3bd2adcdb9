// The strategy guide's pages. Their titles and texts come from the guide's string table, in the
// order "GUIDE_TITLE_n" and "GUIDE_TEXT_n" are listed; the picture of page n is "guides/page<n>".
// The viewer hosting the guide is told every page turned ("Page:n") so that it reopens there.

function panel(widget, props)
{
    return GuidePages(widget);
}

class GuidePages
{
    widget = null;
    titles = null;
    texts = null;
    page = 0;

    constructor(owner)
    {
        widget = owner;
        titles = [];
        texts = [];
        local reader = VFS.Reader("strings/guide.str.xml");
        if (reader.enterSection("StringTable")) {
            while (reader.enterSection("String")) {
                reader.attrib("id");
                local id = reader.read();
                reader.attrib("text");
                local text = reader.read();
                if (id.find("GUIDE_TITLE_") == 0)
                    titles.append(text);
                else if (id.find("GUIDE_TEXT_") == 0)
                    texts.append(text);
                reader.leaveSection();
            }
        }
        show(0);
    }

    function show(number)
    {
        local count = titles.len();
        if (count == 0)
            return;
        page = number < 0 ? 0 : (number >= count ? count - 1 : number);
        widget.child(20).setText(titles[page]);
        widget.child(21).setText("!img:guides/page" + (page + 1), -3);
        widget.child(22).setText(page < texts.len() ? texts[page] : "");
        widget.child(23).setText((page + 1) + " / " + count);
        widget.child(30).mVisible = page > 0;
        widget.child(31).mVisible = page < count - 1;
    }

    function onCommand(command, sender)
    {
        if (command.find("GotoPage:") == 0) {
            show(command.slice(9).tointeger());
            return true;
        }
        if (command.find("prev") == 0)
            show(page - 1);
        else if (command.find("next") == 0)
            show(page + 1);
        else
            return false;
        if (widget.mParent != null)
            widget.mParent.onCommand("Page:" + page, widget);
        return true;
    }
}
