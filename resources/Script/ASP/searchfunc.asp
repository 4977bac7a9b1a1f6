   ' Vexora site search for ASP: the search core (server-side JScript above) searches
   ' the arrays of webdata.asp; this part writes the results where the file is included.
   Dim vxrQuery, vxrPage
   vxrQuery = Request.QueryString("q") & ""
   vxrPage = Request.QueryString("p") & ""
   If Len(Trim(vxrQuery)) > 0 Then
      Response.Write VxrServerPage(vxrQuery, vxrPage, Request.ServerVariables("SCRIPT_NAME") & "", InternetSearchURL & "")
   End If
