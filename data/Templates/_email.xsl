<?xml version="1.0" encoding="UTF-8"?>
<!-- _email.xsl: the body of a mail that passes an item on: where it comes from, its title as a
     link, and its text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:qs="http://quillstream.org/content/1.0/" exclude-result-prefixes="qs">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:template match="/">
    <xsl:for-each select="content/channel/item">
      <html>
        <head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
          <title><xsl:value-of select="title"/></title></head>
        <body style="font-family: sans-serif; line-height: 1.5">
          <p style="color: #666666; font-size: 0.85em">From <xsl:value-of select="../title"/>,
            <xsl:value-of select="qs:date_created/medium"/></p>
          <h2><a href="{link}"><xsl:value-of select="title"/></a></h2>
          <div><xsl:value-of select="description" disable-output-escaping="yes"/></div>
          <xsl:for-each select="enclosure">
            <p>Attachment: <a href="{@url}"><xsl:value-of select="@url"/></a></p>
          </xsl:for-each>
          <hr/>
          <p style="color: #666666; font-size: 0.8em">Sent with Quillstream</p>
        </body>
      </html>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
